// A joypad's raw reading as the game reads it: hats as bearings, axes to -1000..1000, buttons 0x80.
#include "platform/core/joypad_state.h"

#include <gtest/gtest.h>

namespace {

using platform::PadState;
using platform::detail::FillPadState;
using platform::detail::JoypadReading;
using platform::detail::kHatDown;
using platform::detail::kHatLeft;
using platform::detail::kHatRight;
using platform::detail::kHatUp;

// Builds a JoypadReading by hand, converts it with FillPadState and checks the resulting PadState.
// Bearings are in hundredths of a degree, and 0xFFFFFFFF marks a centred hat. The conversion needs
// no device, so each case is a plain value in and a plain value out.
TEST(JoypadState, HatsReadAsBearingsClockwiseFromUp) {
    const struct {
        std::uint8_t hat;
        std::uint32_t pov;
    } cases[] = {
        {0, 0xFFFFFFFFu},
        {kHatUp, 0},
        {kHatUp | kHatRight, 4500},
        {kHatRight, 9000},
        {kHatDown | kHatRight, 13500},
        {kHatDown, 18000},
        {kHatDown | kHatLeft, 22500},
        {kHatLeft, 27000},
        {kHatUp | kHatLeft, 31500},
        {kHatUp | kHatDown, 0xFFFFFFFFu},  // no direction a hat can point: taken as centred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hat));
        JoypadReading reading;
        // Only hat 3 is set, so the check on hat 0 also shows that an untouched hat reads as
        // centred.
        reading.hats[3] = c.hat;
        PadState state{};
        FillPadState(reading, &state);
        EXPECT_EQ(state.pov[3], c.pov);
        EXPECT_EQ(state.pov[0], 0xFFFFFFFFu);
    }
}

TEST(JoypadState, AxesAndSlidersScaleToAThousandEachWay) {
    JoypadReading reading;
    // The order is x, y, z, rx, ry, rz, then the two sliders. 16384 is half of full scale and
    // gives 500, a raw 1 is too small to show and gives 0, and -32768 must not go past -1000.
    const std::int16_t raw[8] = {-32768, 32767, 0, 16384, -16384, 1, 32767, -32767};
    for (int a = 0; a < 8; ++a) reading.axes[a] = raw[a];
    reading.buttons[0] = reading.buttons[31] = true;
    PadState state{};
    FillPadState(reading, &state);
    EXPECT_EQ(state.x, -1000);
    EXPECT_EQ(state.y, 1000);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.rx, 500);
    EXPECT_EQ(state.ry, -500);
    EXPECT_EQ(state.rz, 0);
    EXPECT_EQ(state.slider[0], 1000);
    EXPECT_EQ(state.slider[1], -1000);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[31], 0x80);
}

}  // namespace
