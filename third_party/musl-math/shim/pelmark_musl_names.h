/* Included before each of musl's math sources: gives every function a name of our own, so the
 * game's copy never meets the C library's sin, cos, atan and pow (nor their internal helpers), and
 * keeps the arithmetic the same on every compiler: no fused multiply-add, even where the processor
 * has one, since it rounds differently. */
#ifndef PELMARK_MUSL_NAMES_H
#define PELMARK_MUSL_NAMES_H
#undef __FP_FAST_FMA
/* musl marks its internal helpers hidden; here they are plain (renamed) externals of a static library. */
#define hidden
#define sin pelmark_musl_sin
#define cos pelmark_musl_cos
#define atan pelmark_musl_atan
#define pow pelmark_musl_pow
#define __sin pelmark_musl___sin
#define __cos pelmark_musl___cos
#define __rem_pio2 pelmark_musl___rem_pio2
#define __rem_pio2_large pelmark_musl___rem_pio2_large
#define __math_oflow pelmark_musl___math_oflow
#define __math_uflow pelmark_musl___math_uflow
#define __math_xflow pelmark_musl___math_xflow
#define __math_invalid pelmark_musl___math_invalid
#define __exp_data pelmark_musl___exp_data
#define __pow_log_data pelmark_musl___pow_log_data
#endif
