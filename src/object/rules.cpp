#include "object/rules.h"

#include <cmath>

#include "platform/portable_math.h"

double Direction(double vx, double vy) {
    const double q = -vy / vx;
    if (vx > 0) return platform::math::Atan(q);
    // vx exactly 0 still takes the +π branch, so a straight-up velocity reads as pointing down.
    return platform::math::Atan(q) + kFieldPi;
}

double CutToFraction(double value) {
    return value - std::trunc(value);
}

void AimShot(double x0, double y0, double mouseX, double mouseY, double* vx, double* vy) {
    double theta = platform::math::Atan((y0 - mouseY) / (mouseX - x0));
    // Pointer exactly on the start point: 0/0 gives no direction, so the shot goes straight up.
    if (std::isnan(theta)) theta = kFieldPi / 2;
    // Deliberate: the components are mirrored, so a pointer below the start point sends the shot
    // directly away from it, and a level pointer on the left (θ = -0.0, not negative) sends it right.
    *vx = theta >= 0 ? 20 * platform::math::Cos(theta) : -20 * platform::math::Cos(theta);
    const double s = platform::math::Sin(theta);
    *vy = s < 0 ? 20 * s : -20 * s;
}

void FragmentVelocity(double angle, double* vx, double* vy) {
    *vx = 15 * platform::math::Cos(angle);
    const double s = platform::math::Sin(angle);
    // Deliberate: an angle below the horizontal is mirrored above it.
    *vy = s < 0 ? 15 * s : -15 * s;
}
