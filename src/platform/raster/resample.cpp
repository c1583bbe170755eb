/*
 * Resizes part of a picture in two passes, across and then down. Footprints works out once per
 * axis which source pixels each new pixel covers, and Resample applies the first set to every
 * source row and the second to the rows that come out. Between the passes pixels stay floats with
 * colours multiplied by alpha, so rounding to 8 bits happens only once, at the end.
 */
#include "platform/raster/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform::raster {
namespace {

using Premultiplied = std::array<float, 4>;  // alpha, red, green, blue; colours times alpha

// For each of `count` new pixels along one axis, the source pixels it covers and their weights.
struct Footprint {
    // Counted from the edge of the cut-out part, not of the whole picture; weights[k] belongs to
    // source pixel first + k.
    int first = 0;
    std::vector<float> weights;
};

// Both lengths must be above 0. Going from 5 pixels to 2, scale is 2.5: new pixel 0 covers 0 to
// 2.5, so pixels 0, 1, 2 weigh 1, 1, 0.5, which become 0.4, 0.4, 0.2.
std::vector<Footprint> Footprints(int sourceLength, int count) {
    std::vector<Footprint> out(static_cast<std::size_t>(count));
    const double scale = static_cast<double>(sourceLength) / count;
    for (int i = 0; i < count; ++i) {
        const double a = i * scale, b = (i + 1) * scale;
        Footprint& f = out[static_cast<std::size_t>(i)];
        f.first = std::clamp(static_cast<int>(std::floor(a)), 0, sourceLength - 1);
        // The end b is exclusive: when b is 4, the last pixel covered is 3.
        const int last = std::clamp(static_cast<int>(std::ceil(b)) - 1, f.first, sourceLength - 1);
        double total = 0;
        for (int s = f.first; s <= last; ++s) {
            const double w = std::min<double>(b, s + 1) - std::max<double>(a, s);
            f.weights.push_back(static_cast<float>(std::max(w, 0.0)));
            total += std::max(w, 0.0);
        }
        if (total <= 0) {
            f.weights.assign(1, 1.0f);
        } else {
            // Weights that add up to 1 keep an even area's colour and alpha unchanged at any
            // scale.
            for (float& w : f.weights) w = static_cast<float>(w / total);
        }
    }
    return out;
}

}  // namespace

Picture Resample(const PixelView& src, IntRect from, int width, int height) {
    // A part reaching past the right or bottom edge is trimmed, and what remains still fills the
    // whole new size; a negative corner gives an empty picture.
    from.w = std::min(from.w, src.width - from.x);
    from.h = std::min(from.h, src.height - from.y);
    if (src.pixels == nullptr || width <= 0 || height <= 0 || from.x < 0 || from.y < 0 || from.w <= 0 ||
        from.h <= 0) {
        return {};
    }
    const std::vector<Footprint> across = Footprints(from.w, width);
    const std::vector<Footprint> down = Footprints(from.h, height);

    // Across first, into premultiplied floats, one source row at a time.
    std::vector<Premultiplied> wide(static_cast<std::size_t>(width) * from.h);
    for (int y = 0; y < from.h; ++y) {
        const std::uint32_t* row = src.pixels + static_cast<std::size_t>(from.y + y) * src.stride + from.x;
        for (int x = 0; x < width; ++x) {
            const Footprint& f = across[static_cast<std::size_t>(x)];
            Premultiplied sum{};
            for (std::size_t k = 0; k < f.weights.size(); ++k) {
                const std::uint32_t p = row[f.first + static_cast<int>(k)];
                const float a = static_cast<float>(p >> 24) * f.weights[k];
                sum[0] += a;
                sum[1] += a * static_cast<float>((p >> 16) & 0xFF);
                sum[2] += a * static_cast<float>((p >> 8) & 0xFF);
                sum[3] += a * static_cast<float>(p & 0xFF);
            }
            wide[static_cast<std::size_t>(y) * width + x] = sum;
        }
    }
    // Then down, back to straight 8-bit colours.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const Footprint& f = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            Premultiplied sum{};
            for (std::size_t k = 0; k < f.weights.size(); ++k) {
                const Premultiplied& p =
                    wide[static_cast<std::size_t>(f.first + static_cast<int>(k)) * width + x];
                for (int c = 0; c < 4; ++c)
                    sum[static_cast<std::size_t>(c)] += p[static_cast<std::size_t>(c)] * f.weights[k];
            }
            const float alpha = sum[0];
            std::uint32_t out = 0;
            // Fainter alpha would round to 0 anyway, and skipping it avoids dividing by zero.
            if (alpha >= 0.5f) {
                const auto channel = [&](float v) {
                    // Dividing by alpha undoes the weighting: opaque red averaged equally with a
                    // clear pixel gives 32512.5 / 127.5 = 255, still full red, at alpha 128.
                    return static_cast<std::uint32_t>(std::clamp(std::lround(v / alpha), 0L, 255L));
                };
                out = (static_cast<std::uint32_t>(std::clamp(std::lround(alpha), 0L, 255L)) << 24) |
                      (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
            }
            pixels[static_cast<std::size_t>(y) * width + x] = out;
        }
    }
    return Picture(width, height, std::move(pixels));
}

}  // namespace platform::raster
