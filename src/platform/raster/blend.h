#pragma once
// The one blend formula of the drawing code, for single pixels and for the row loops alike.
#include <cstdint>

namespace platform::raster {

// 0..255 to 0..256, so that a full alpha keeps the source exactly and mixing needs only a shift.
inline std::uint32_t WidenAlpha(std::uint32_t alpha) {
    return alpha + (alpha >> 7);
}

// d + (s - d) * a256 / 256 on the red and blue pair and on green at once; the result is opaque.
inline std::uint32_t MixPixel(std::uint32_t d, std::uint32_t s, std::uint32_t a256) {
    const std::uint32_t inv = 256 - a256;
    const std::uint32_t rb = (((s & 0xFF00FFu) * a256 + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((s & 0x00FF00u) * a256 + (d & 0x00FF00u) * inv) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

}  // namespace platform::raster
