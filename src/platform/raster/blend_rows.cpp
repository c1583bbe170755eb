#include "platform/raster/blend_rows.h"

#include "platform/raster/blend.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// GCC on x86-64 Linux builds each loop twice, for AVX2 and for the baseline, and picks one when the
// game starts; elsewhere the one portable build is used. Not under ThreadSanitizer: the picking
// runs before the sanitizer's runtime is up, and the instrumented picker crashes before main.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__)
#define PELMARK_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PELMARK_ROW_CLONES
#endif

namespace platform::raster {

PELMARK_ROW_CLONES
void BlendRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mod256) {
    int i = 0;
#if defined(__wasm_simd128__)
    // Four pixels a step, each channel in a 16-bit lane of its own: s * a + d * (256 - a) is at most
    // 255 * 256, so eight lanes at once give MixPixel's result exactly, where the compiler's own
    // vectorising of the formula multiplies in 32-bit lanes, four at a time.
    const v128_t alpha = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
    const v128_t mod = wasm_i32x4_splat(static_cast<int>(mod256));
    const v128_t full = wasm_i16x8_splat(256);
    for (; i + 4 <= n; i += 4) {
        const v128_t s = wasm_v128_load(in + i);
        const v128_t d = wasm_v128_load(out + i);
        v128_t a = wasm_u32x4_shr(s, 24);
        a = wasm_u32x4_shr(wasm_i32x4_mul(wasm_i32x4_add(a, wasm_u32x4_shr(a, 7)), mod), 8);
        // Each pixel's factor (below 2^16) in the four lanes of its channels.
        const v128_t aLow = wasm_i8x16_shuffle(a, a, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
        const v128_t aHigh = wasm_i8x16_shuffle(a, a, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
        const v128_t low = wasm_u16x8_shr(
            wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(s), aLow),
                           wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(d), wasm_i16x8_sub(full, aLow))),
            8);
        const v128_t high = wasm_u16x8_shr(
            wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(s), aHigh),
                           wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(d), wasm_i16x8_sub(full, aHigh))),
            8);
        wasm_v128_store(out + i, wasm_v128_or(wasm_u8x16_narrow_i16x8(low, high), alpha));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t s = in[i];
        // The picture's alpha widened to 0..256, times the factor.
        out[i] = MixPixel(out[i], s, (WidenAlpha(s >> 24) * mod256) >> 8);
    }
}

PELMARK_ROW_CLONES
void CopyRowOpaque(std::uint32_t* out, const std::uint32_t* in, int n) {
    for (int i = 0; i < n; ++i) out[i] = in[i] | 0xFF000000u;
}

PELMARK_ROW_CLONES
void MixColourRow(std::uint32_t* out, int n, std::uint32_t colour, std::uint32_t a256) {
    for (int i = 0; i < n; ++i) out[i] = MixPixel(out[i], colour, a256);
}

PELMARK_ROW_CLONES
void ToCanvasBytes(std::uint32_t* out, const std::uint32_t* in, std::size_t n) {
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    // Four pixels a step, their bytes put in place by one shuffle: the compiler's own vectorising
    // of the shifts below took about four times as long.
    const v128_t alpha = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const v128_t v = wasm_v128_load(in + i);
        const v128_t swapped = wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(out + i, wasm_v128_or(swapped, alpha));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t v = in[i];
        out[i] = 0xFF000000u | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
}

PELMARK_ROW_CLONES
bool AllSolid(const std::uint32_t* pixels, std::size_t n) {
    // No early way out: the whole picture is read in wide steps, which costs less than a test a pixel.
    std::uint32_t all = 0xFF000000u;
    for (std::size_t i = 0; i < n; ++i) all &= pixels[i];
    return all == 0xFF000000u;
}

}  // namespace platform::raster
