/* musl's internal <features.h> adds `hidden`; here the functions are plain (renamed) externals of
 * a static library. The C library's own <features.h> (glibc's, where there is one) still comes in
 * for its other headers. */
#ifndef PELMARK_MUSL_SHIM_FEATURES_H
#define PELMARK_MUSL_SHIM_FEATURES_H
#if defined(__has_include_next)
#if __has_include_next(<features.h>)
#include_next <features.h>
#endif
#endif
#ifndef hidden
#define hidden
#endif
#endif
