/*
 * Turns one raw reading of a joypad into the layout the game polls. FillPadState is the only entry
 * point, passing axes through ScaleAxis and hats through HatToPov, and nothing is remembered
 * between calls.
 */
#include "platform/core/joypad_state.h"

#include <algorithm>

namespace platform::detail {
namespace {

std::int32_t ScaleAxis(std::int16_t v) {
    // Widened to int before the multiplication, since 32767 * 1000 does not fit 16 bits. The
    // division truncates toward zero: 16384 gives 500 and -32768 gives -1000.
    return std::clamp(static_cast<int>(v) * 1000 / 32767, -1000, 1000);
}

std::uint32_t HatToPov(std::uint8_t hat) {
    switch (hat) {
        case kHatUp:
            return 0;
        case kHatRight | kHatUp:
            return 4500;
        case kHatRight:
            return 9000;
        case kHatRight | kHatDown:
            return 13500;
        case kHatDown:
            return 18000;
        case kHatLeft | kHatDown:
            return 22500;
        case kHatLeft:
            return 27000;
        case kHatLeft | kHatUp:
            return 31500;
        // Contradictory combinations such as left with right also land here.
        default:
            return 0xFFFFFFFFu;  // centred
    }
}

}  // namespace

void FillPadState(const JoypadReading& reading, PadState* state) {
    std::int32_t* axes[6] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
    for (int a = 0; a < 6; ++a) *axes[a] = ScaleAxis(reading.axes[a]);
    // The reading's axes 6 and 7 are the sliders, following the six named ones.
    for (int s = 0; s < 2; ++s) state->slider[s] = ScaleAxis(reading.axes[6 + s]);
    for (int h = 0; h < 4; ++h) state->pov[h] = HatToPov(reading.hats[h]);
    for (int b = 0; b < 32; ++b) state->buttons[b] = reading.buttons[b] ? 0x80 : 0;
}

}  // namespace platform::detail
