/* What musl's math sources take from <math.h>, so that they compile beside any C library (glibc,
 * MinGW-w64's, Emscripten's) without that library's own declarations of the same names. */
#ifndef PELMARK_MUSL_SHIM_MATH_H
#define PELMARK_MUSL_SHIM_MATH_H
/* Every platform the game is built for evaluates doubles in double (FLT_EVAL_METHOD 0). */
typedef double double_t;
typedef float float_t;
#define INFINITY __builtin_inff()
#define NAN __builtin_nanf("")
#define isnan(x) __builtin_isnan(x)
/* Exact operations: every C library gives the same result. */
#define fabs(x) __builtin_fabs(x)
double floor(double);
double scalbn(double, int);
#endif
