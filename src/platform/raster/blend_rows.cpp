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
    for (int i = 0; i < n; ++i) {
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
