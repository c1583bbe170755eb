#include "object/sprash.h"

#include "platform/graphics.h"

int SplashFrame(double value) {
    const int frame = (42 - static_cast<int>(value)) / 3;
    // A splash is updated before its first draw and removed at 0, so 0..13 is all that occurs;
    // the clamp only keeps a stray state from reading outside the sheet.
    return frame < 0 ? 0 : (frame > 13 ? 13 : frame);
}

CSprash::CSprash(double x, double y, int color, const int* frames) {
    this->x = x;
    this->y = y;
    value = 42;
    vx = 0;
    vy = 0;
    this->color = color;
    radius = 0;
    for (int i = 0; i < 14; ++i) this->frames[i] = frames[i];
}

void CSprash::Update() {
    value -= 1;
}

void CSprash::Draw() {
    platform::DrawImageCentred(static_cast<int>(x), static_cast<int>(y), 1.0, 0.0, frames[SplashFrame(value)],
                               true, false);
}
