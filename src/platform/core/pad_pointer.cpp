/*
 * Turns controller state into pointer motion, one frame per Step. Step adds the velocities of
 * stick and d-pad to a fractional position, which X and Y round to whole pixels. Follow overwrites
 * that same position, so mouse and controller share one pointer.
 */
#include "platform/core/pad_pointer.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {
namespace {

// Tilt beyond the dead zone, rescaled to 0..1 and squared, in the stick's own direction.
void StickVelocity(double sx, double sy, double* vx, double* vy) {
    *vx = *vy = 0;
    // A diagonal can be up to about 1.41 long; the cap keeps it no faster than a straight full
    // tilt.
    const double tilt = std::min(1.0, std::hypot(sx, sy));
    if (tilt <= kStickDeadZone) return;
    // A tilt of 0.6 gives t = 0.5, so the speed is 12 * 0.25 = 3 pixels per frame.
    const double t = (tilt - kStickDeadZone) / (1.0 - kStickDeadZone);
    const double speed = kStickMaxSpeed * t * t;
    // The uncapped length, needed for a true unit direction; it is above the dead zone here, so
    // never zero.
    const double len = std::hypot(sx, sy);
    *vx = sx / len * speed;
    *vy = sy / len * speed;
}

}  // namespace

PadControls Merge(const PadControls& p, const PadControls& q) {
    PadControls m;
    // The stronger tilt of each axis wins.
    m.stickX = std::abs(q.stickX) > std::abs(p.stickX) ? q.stickX : p.stickX;
    m.stickY = std::abs(q.stickY) > std::abs(p.stickY) ? q.stickY : p.stickY;
    m.left = p.left || q.left;
    m.right = p.right || q.right;
    m.up = p.up || q.up;
    m.down = p.down || q.down;
    m.a = p.a || q.a;
    m.b = p.b || q.b;
    m.start = p.start || q.start;
    m.y = p.y || q.y;
    return m;
}

void PadPointer::Follow(int x, int y) {
    x_ = std::clamp(static_cast<double>(x), 0.0, width_ - 1.0);
    y_ = std::clamp(static_cast<double>(y), 0.0, height_ - 1.0);
}

bool PadPointer::Step(const PadControls& c) {
    double vx = 0, vy = 0;
    StickVelocity(c.stickX, c.stickY, &vx, &vy);
    // Opposite directions cancel out, and the d-pad's speed comes on top of the stick's.
    vx += (c.right ? kDpadSpeed : 0.0) - (c.left ? kDpadSpeed : 0.0);
    vy += (c.down ? kDpadSpeed : 0.0) - (c.up ? kDpadSpeed : 0.0);
    if (vx == 0 && vy == 0) return false;
    // The fraction is kept between frames, so motion slower than a pixel per frame still adds up.
    x_ = std::clamp(x_ + vx, 0.0, width_ - 1.0);
    y_ = std::clamp(y_ + vy, 0.0, height_ - 1.0);
    return true;
}

int PadPointer::X() const {
    return static_cast<int>(std::lround(x_));
}
int PadPointer::Y() const {
    return static_cast<int>(std::lround(y_));
}

}  // namespace platform::detail
