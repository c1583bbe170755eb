#pragma once
// Small pictures and canvases for the raster tests, and the plain per-pixel rules the drawing
// routines must agree with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/raster/canvas.h"
#include "platform/raster/picture.h"

namespace raster_test {

using platform::raster::Canvas;
using platform::raster::IntRect;
using platform::raster::Picture;
using platform::raster::PixelView;

inline constexpr std::uint32_t kGround = 0xFF102030u;

inline int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// A 4x4 (or w x h) opaque picture whose every pixel tells where it came from.
inline std::uint32_t Marked(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 40 + 20) << 16) |
           (static_cast<std::uint32_t>(y * 40 + 20) << 8) | 0x99u;
}

inline Picture MarkedPicture(int w = 4, int h = 4) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(Marked(x, y));
    return Picture(w, h, std::move(px));
}

inline Canvas GroundCanvas(int w = 8, int h = 8) {
    Canvas c(w, h);
    c.Clear(kGround);
    return c;
}

inline std::vector<std::uint32_t> PixelsOf(const Canvas& c) {
    return {c.Pixels(), c.Pixels() + static_cast<std::size_t>(c.Width()) * c.Height()};
}

// The first pixel where two canvases differ, for a readable failure.
inline ::testing::AssertionResult SameCanvas(const Canvas& a, const Canvas& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << "): " << std::hex << a.Pixel(x, y)
                                                     << " vs " << b.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult AllGround(const Canvas& c) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) != kGround)
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") drawn: " << std::hex
                                                     << c.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

// |a - b| <= tolerance on each colour channel, and a opaque.
inline ::testing::AssertionResult Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    if ((a >> 24) != 0xFF) return ::testing::AssertionFailure() << std::hex << a << " is not opaque";
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << a << " vs " << b << " (tolerance " << std::dec
                                                 << tolerance << ")";
    return ::testing::AssertionSuccess();
}

// d + (s - d) * picture alpha * factor, in exact arithmetic.
inline std::uint32_t IdealBlend(std::uint32_t d, std::uint32_t s, int factor) {
    const double a = (s >> 24) / 255.0 * factor / 255.0;
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const double v = Channel(d, shift) + (Channel(s, shift) - Channel(d, shift)) * a;
        out |= static_cast<std::uint32_t>(v + 0.5) << shift;
    }
    return out;
}

}  // namespace raster_test
