/* musl's libm.h asks for the byte order; every platform the game is built for is little-endian. */
#ifndef PELMARK_MUSL_SHIM_ENDIAN_H
#define PELMARK_MUSL_SHIM_ENDIAN_H
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __BYTE_ORDER __LITTLE_ENDIAN
#endif
