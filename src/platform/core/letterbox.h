#pragma once
// The 480x640 game picture shown at its own aspect in a window of any size, centred, with bars.

namespace platform::detail {

struct Rect {
    int x, y, w, h;
};

// Where the game picture lies in a window of winW x winH.
Rect LetterboxRect(int gameW, int gameH, int winW, int winH);

// Window coordinates -> game coordinates (and back). Points outside the picture, also negative
// ones, map to game coordinates outside 0..gameW-1 / 0..gameH-1; nothing is clamped.
void WindowToGame(int wx, int wy, int gameW, int gameH, int winW, int winH, int* gx, int* gy);
void GameToWindow(int gx, int gy, int gameW, int gameH, int winW, int winH, int* wx, int* wy);

}  // namespace platform::detail
