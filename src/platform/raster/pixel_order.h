#pragma once
// The order of a pixel's colours in the words the game holds. Natively 0xAARRGGBB; in the browser
// 0xAABBGGRR, which in memory is the bytes red, green, blue, alpha of a page's canvas, so that a
// finished frame goes to the page as it lies. The blend formulas treat red and blue alike, so both
// orders draw the same picture; pictures and movie pictures are made in the held order as they are
// decoded, colours are turned as they are drawn, and whoever reads the pixels back gets 0xAARRGGBB.
#include <cstdint>

namespace platform::raster {

enum class PixelOrder { Argb, Abgr };

#if defined(__EMSCRIPTEN__)
inline constexpr PixelOrder kHeldOrder = PixelOrder::Abgr;
#else
inline constexpr PixelOrder kHeldOrder = PixelOrder::Argb;
#endif

// Red and blue change places; the turn is its own inverse.
constexpr std::uint32_t SwapRedBlue(std::uint32_t v) {
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

// A 0xAARRGGBB colour in `order`.
constexpr std::uint32_t InOrder(std::uint32_t argb, PixelOrder order) {
    return order == PixelOrder::Argb ? argb : SwapRedBlue(argb);
}

}  // namespace platform::raster
