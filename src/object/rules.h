#pragma once
// The play field's geometry: when two objects touch, which way a moving object is heading, and how
// shots and fragments turn an angle into a velocity that never points down.
#include <cmath>

#include "platform/portable_math.h"

// π as the game has always used it; every angle of the play field is worked out with this value.
inline constexpr double kFieldPi = 3.1415926535898;

// Two circles touch when the sum of their radii is strictly greater than the distance of their centres.
// Inline: it runs for every pair of objects and every object against every fragment, each frame.
inline bool Overlap(double ax, double ay, int aRadius, double bx, double by, int bRadius) {
    const double dx = ax - bx;
    const double dy = ay - by;
    const int reach = aRadius + bRadius;
    // The distance is at least the larger of |dx| and |dy|, so this early answer is exact and spares
    // the power for every pair that is plainly apart.
    if (std::fabs(dx) >= reach || std::fabs(dy) >= reach) return false;
    return reach > platform::math::Pow(dx * dx + dy * dy, 0.5);
}

// Heading of a velocity in radians, counter-clockwise from +x with y pointing up.
double Direction(double vx, double vy);

// The fractional part that remains when a value is cut: value minus value truncated toward zero.
double CutToFraction(double value);

// A shot's velocity from its start point toward the pointer (speed 20, never downward).
void AimShot(double x0, double y0, double mouseX, double mouseY, double* vx, double* vy);

// A fragment's velocity from its angle (speed 15, never downward).
void FragmentVelocity(double angle, double* vx, double* vy);
