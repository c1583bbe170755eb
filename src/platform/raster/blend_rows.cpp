#include "platform/raster/blend_rows.h"

// GCC on x86-64 Linux builds each loop twice, for AVX2 and for the baseline, and picks one when the
// game starts; elsewhere the one portable build is used.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define PELMARK_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PELMARK_ROW_CLONES
#endif

namespace platform::raster {

PELMARK_ROW_CLONES
void BlendRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mod256) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = in[i], d = out[i];
        // The picture's alpha widened to 0..256, times the factor.
        const std::uint32_t a = (((s >> 24) + (s >> 31)) * mod256) >> 8;
        const std::uint32_t inv = 256 - a;
        const std::uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
        const std::uint32_t g = (((s & 0x00FF00u) * a + (d & 0x00FF00u) * inv) >> 8) & 0x00FF00u;
        out[i] = 0xFF000000u | rb | g;
    }
}

PELMARK_ROW_CLONES
void MixColourRow(std::uint32_t* out, int n, std::uint32_t colour, std::uint32_t a256) {
    const std::uint32_t inv = 256 - a256;
    const std::uint32_t rb = (colour & 0xFF00FFu) * a256, g = (colour & 0x00FF00u) * a256;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t d = out[i];
        out[i] = 0xFF000000u | (((rb + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu) |
                 (((g + (d & 0x00FF00u) * inv) >> 8) & 0x00FF00u);
    }
}

}  // namespace platform::raster
