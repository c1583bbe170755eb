// The 480x640 picture in windows of other sizes, and the pointer mapped back to game pixels.
#include <gtest/gtest.h>

#include "platform/core/core_parts.h"

namespace {

using platform::detail::GameToWindow;
using platform::detail::LetterboxRect;
using platform::detail::WindowToGame;

// Checks the placing of the picture in a window and the two pointer mappings built on the same
// geometry. The scale is the smaller of the width and height ratios, and the space left over is
// split between two bars. WindowToGame and GameToWindow must agree with that rectangle, which the
// last test checks by a round trip.
TEST(Letterbox, PictureKeepsItsAspectCentredInTheWindow) {
    struct Case {
        int winW, winH;
        int x, y, w, h;
    };
    // For 1920x1080 the scale is 1080/640 = 1.6875, so the width is 810 and x is (1920 - 810) / 2
    // = 555. At 300x300 the bar would be 37.5 and is cut to 37.
    const Case cases[] = {
        {480, 640, 0, 0, 480, 640},     // scale 1
        {960, 1280, 0, 0, 960, 1280},   // scale 2
        {1920, 1080, 555, 0, 810, 1080}, // bars left and right (desktop fullscreen)
        {480, 800, 0, 80, 480, 640},     // bars above and below
        {300, 300, 37, 0, 225, 300},     // a small window scales down
    };
    for (const Case& c : cases) {
        const auto r = LetterboxRect(480, 640, c.winW, c.winH);
        EXPECT_EQ(r.x, c.x) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.y, c.y) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.w, c.w) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.h, c.h) << c.winW << "x" << c.winH;
    }
}

TEST(Letterbox, PointerMapsToGamePixelsAlsoOutsideThePicture) {
    struct Case {
        int winW, winH, wx, wy;
        int gx, gy;
    };
    // Game pixels are rounded down, not toward zero: at scale 2 window x -61 is -30.5 and becomes
    // -31. Otherwise positions just outside the left or top edge would read as pixel 0.
    const Case cases[] = {
        {480, 640, 0, 0, 0, 0},          {480, 640, 479, 639, 479, 639},
        {480, 640, -10, -40, -10, -40},  {480, 640, 600, 700, 600, 700},
        {960, 1280, 480, 640, 240, 320}, {960, 1280, -1, -1, -1, -1},
        {960, 1280, -61, 2000, -31, 1000},
        {1920, 1080, 555, 0, 0, 0},      {1920, 1080, 554, 540, -1, 320},
        {1920, 1080, 0, 540, -329, 320}, {1920, 1080, 1919, 1079, 808, 639},
        {480, 800, 240, 79, 240, -1},    {480, 800, 240, 720, 240, 640},
    };
    for (const Case& c : cases) {
        int gx = 0, gy = 0;
        WindowToGame(c.wx, c.wy, 480, 640, c.winW, c.winH, &gx, &gy);
        EXPECT_EQ(gx, c.gx) << c.winW << "x" << c.winH << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(gy, c.gy) << c.winW << "x" << c.winH << " at " << c.wx << "," << c.wy;
    }
}

TEST(Letterbox, MovingThePointerLandsOnTheGamePixelAskedFor) {
    // None of these windows shrinks the picture, so every game pixel has a window pixel of its own
    // and the round trip can be exact.
    const int sizes[][2] = {{480, 640}, {960, 1280}, {1920, 1080}, {480, 800}, {700, 700}};
    const int points[][2] = {{0, 0}, {240, 320}, {479, 639}, {0, 300}, {-20, -40}, {500, 650}};
    for (const auto& s : sizes) {
        for (const auto& p : points) {
            int wx = 0, wy = 0, gx = 0, gy = 0;
            GameToWindow(p[0], p[1], 480, 640, s[0], s[1], &wx, &wy);
            WindowToGame(wx, wy, 480, 640, s[0], s[1], &gx, &gy);
            EXPECT_EQ(gx, p[0]) << s[0] << "x" << s[1];
            EXPECT_EQ(gy, p[1]) << s[0] << "x" << s[1];
        }
    }
}

}  // namespace
