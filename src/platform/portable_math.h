#pragma once
// The play field's aiming, sweeping and overlap tests, and the title's ripples, use these instead of
// <cmath>'s: one implementation (musl's, built with the game from third_party/musl-math) on Linux,
// Windows and in the browser, so one seed and one input script give one game everywhere. System
// math libraries differ in the last bit of sin, cos, atan and pow now and then, and a drop that
// a shot misses on one system by 1e-16 px would be hit on another. (sqrt needs nothing: IEEE 754
// rounds it exactly everywhere.)

extern "C" {
double pelmark_musl_sin(double);
double pelmark_musl_cos(double);
double pelmark_musl_atan(double);
double pelmark_musl_pow(double, double);
}

namespace platform::math {

inline double Sin(double x) {
    return pelmark_musl_sin(x);
}
inline double Cos(double x) {
    return pelmark_musl_cos(x);
}
inline double Atan(double x) {
    return pelmark_musl_atan(x);
}
inline double Pow(double x, double y) {
    return pelmark_musl_pow(x, y);
}

}  // namespace platform::math
