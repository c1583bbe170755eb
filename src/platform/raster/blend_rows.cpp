#include "platform/raster/blend_rows.h"

#include "platform/raster/blend.h"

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
void MixColourRow(std::uint32_t* out, int n, std::uint32_t colour, std::uint32_t a256) {
    for (int i = 0; i < n; ++i) out[i] = MixPixel(out[i], colour, a256);
}

}  // namespace platform::raster
