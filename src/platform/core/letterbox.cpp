#include <cmath>

#include "platform/core/core_parts.h"

namespace platform::detail {

Rect LetterboxRect(int gameW, int gameH, int winW, int winH) {
    if (gameW <= 0 || gameH <= 0 || winW <= 0 || winH <= 0) return {0, 0, gameW, gameH};
    // Scale to the narrower fit, computed in integers so the bars are exact.
    int w, h;
    if (static_cast<long long>(winW) * gameH <= static_cast<long long>(winH) * gameW) {
        w = winW;
        h = static_cast<int>(static_cast<long long>(winW) * gameH / gameW);
    } else {
        h = winH;
        w = static_cast<int>(static_cast<long long>(winH) * gameW / gameH);
    }
    return {(winW - w) / 2, (winH - h) / 2, w, h};
}

void WindowToGame(int wx, int wy, int gameW, int gameH, int winW, int winH, int* gx, int* gy) {
    const Rect r = LetterboxRect(gameW, gameH, winW, winH);
    // The centre of the window pixel; floor, not truncation, so a point just left of or above the
    // picture reads negative.
    *gx = static_cast<int>(std::floor((wx + 0.5 - r.x) * gameW / r.w));
    *gy = static_cast<int>(std::floor((wy + 0.5 - r.y) * gameH / r.h));
}

void GameToWindow(int gx, int gy, int gameW, int gameH, int winW, int winH, int* wx, int* wy) {
    const Rect r = LetterboxRect(gameW, gameH, winW, winH);
    // The centre of the game pixel, so mapping back gives the same game pixel.
    *wx = r.x + static_cast<int>(std::floor((gx + 0.5) * r.w / gameW));
    *wy = r.y + static_cast<int>(std::floor((gy + 0.5) * r.h / gameH));
}

}  // namespace platform::detail
