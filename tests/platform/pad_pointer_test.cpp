// A game controller as the pointer: the stick and the d-pad move it within the field, smoothly.
#include "platform/core/pad_pointer.h"

#include <gtest/gtest.h>

namespace {

using platform::detail::PadControls;
using platform::detail::PadPointer;

// Drives PadPointer with made-up controls and checks where the pointer ends up. Follow places it,
// Step moves it by one frame and tells whether it moved, and X and Y give whole pixels. The
// position is kept more finely than that between steps.
PadControls Stick(double x, double y) {
    PadControls c;
    c.stickX = x;
    c.stickY = y;
    return c;
}

TEST(PadPointer, MovesAsTheControlsSay) {
    PadControls dpadRightDown;
    dpadRightDown.right = dpadRightDown.down = true;
    const struct {
        const char* name;
        PadControls controls;
        bool moves;
        int x, y;  // after one frame from (240, 320)
    } cases[] = {
        {"stick at rest", Stick(0, 0), false, 240, 320},
        {"inside the dead zone", Stick(0.15, -0.1), false, 240, 320},
        {"full tilt right", Stick(1, 0), true, 252, 320},
        {"full tilt up", Stick(0, -1), true, 240, 308},
        {"half tilt left: a quarter of the speed past the dead zone", Stick(-0.6, 0), true, 237, 320},
        {"diagonal: never faster than full tilt", Stick(1, 1), true, 248, 328},
        {"d-pad", dpadRightDown, true, 243, 323},
    };
    // The figures fit a dead zone of 0.2 and a squared response: a tilt of 0.6 is (0.6 - 0.2) /
    // 0.8 = 0.5, squared 0.25, times 12 pixels = 3. On the diagonal the 12 pixels are shared,
    // about 8.5 on each axis.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PadPointer p(480, 640);
        p.Follow(240, 320);
        EXPECT_EQ(p.Step(c.controls), c.moves);
        EXPECT_EQ(p.X(), c.x);
        EXPECT_EQ(p.Y(), c.y);
    }
}

TEST(PadPointer, SmallTiltsAddUpInsteadOfRoundingAway) {
    PadPointer p(480, 640);
    p.Follow(100, 100);
    for (int i = 0; i < 10; ++i) p.Step(Stick(0.3, 0));  // 0.1875 px a frame
    // Ten steps add 1.875 pixels, and 101.875 reads as 102. Rounding at each step would leave the
    // pointer at 100.
    EXPECT_EQ(p.X(), 102);
}

TEST(PadPointer, StaysOnTheField) {
    PadPointer p(480, 640);
    p.Follow(-50, 900);  // the mouse left it outside: the controller starts from the nearest edge
    EXPECT_EQ(p.X(), 0);
    EXPECT_EQ(p.Y(), 639);
    for (int i = 0; i < 100; ++i) p.Step(Stick(1, 1));
    EXPECT_EQ(p.X(), 479);
    EXPECT_EQ(p.Y(), 639);
}

TEST(PadPointer, TwoControllersPressWhatEitherPresses) {
    PadControls a = Stick(0.5, -0.9), b = Stick(-0.7, 0.2);
    a.a = true;
    b.start = b.left = true;
    const PadControls m = platform::detail::Merge(a, b);
    // Each axis takes the stick pushed further from the centre, whatever its sign, so x comes from
    // b and y from a.
    EXPECT_DOUBLE_EQ(m.stickX, -0.7);
    EXPECT_DOUBLE_EQ(m.stickY, -0.9);
    EXPECT_TRUE(m.a && m.start && m.left);
    EXPECT_FALSE(m.b || m.y || m.right);
}

}  // namespace
