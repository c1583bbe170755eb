// Nanoseconds per pixel of the raster library's hot loops on the full 480x640 canvas: an opaque
// copy, a blended picture with alpha, a blended 0.8x stretch and a half-alpha rectangle (the
// title's ripples). Median and 99th percentile of many runs, in thread CPU time.
#include <cstdio>
#include <random>
#include <vector>

#include "bench_util.h"
#include "platform/raster/canvas.h"
#include "platform/raster/picture.h"

using platform::raster::Canvas;
using platform::raster::IntRect;
using platform::raster::Picture;

namespace {

constexpr int kW = 480, kH = 640;

template <typename F>
void Measure(const char* name, double pixels, F draw) {
    for (int i = 0; i < 5; ++i) draw();  // warm the caches
    std::vector<double> ns;
    for (int run = 0; run < 400; ++run) {
        const double start = bench::ThreadCpuMs();
        draw();
        ns.push_back((bench::ThreadCpuMs() - start) * 1e6 / pixels);
    }
    const bench::Stats s = bench::Summarise(ns);
    std::printf("%-34s %8.3f ns/pixel median  %8.3f p99  (%.3f ms a frame)\n", name, s.median, s.p99,
                s.median * pixels / 1e6);
}

}  // namespace

int main() {
    std::mt19937 random(1);
    std::vector<std::uint32_t> opaque(kW * kH), shaded(kW * kH);
    for (std::uint32_t& p : opaque) p = 0xFF000000u | (random() & 0xFFFFFFu);
    // A picture with alpha: a disc of varied alpha on a see-through ground, as the game's shapes are.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double dx = (x - kW / 2.0) / (kW / 2.0), dy = (y - kH / 2.0) / (kH / 2.0);
            const std::uint32_t alpha = dx * dx + dy * dy < 1 ? 64 + random() % 192 : 0;
            shaded[y * kW + x] = (alpha << 24) | (random() & 0xFFFFFFu);
        }
    const Picture background(kW, kH, opaque), shapes(kW, kH, shaded);
    Canvas canvas(kW, kH);
    canvas.Clear(0x203040);
    const double full = static_cast<double>(kW) * kH;
    const IntRect all{0, 0, kW, kH};

    std::printf("raster, %dx%d canvas, load %.2f\n", kW, kH, bench::LoadAverage());
    Measure("Blit opaque (copy)", full, [&] { canvas.Blit(background.View(), all, 0, 0, 255, true); });
    Measure("Blit blended, picture with alpha", full, [&] { canvas.Blit(shapes.View(), all, 0, 0, 255, true); });
    Measure("Blit blended, alpha 128", full, [&] { canvas.Blit(shapes.View(), all, 0, 0, 128, true); });
    const int sw = kW * 4 / 5, sh = kH * 4 / 5;
    Measure("BlitScaled blended 0.8x", static_cast<double>(sw) * sh,
            [&] { canvas.BlitScaled(shapes.View(), all, {48, 64, sw, sh}, 255, true); });
    Measure("FillRect alpha 128", full, [&] { canvas.FillRect(all, 0x3366CC, 128); });
    Measure("FillRect alpha 255", full, [&] { canvas.FillRect(all, 0x3366CC, 255); });
    // Keep the result observable.
    std::printf("(checksum %08x)\n", canvas.Pixel(kW / 2, kH / 2));
    return 0;
}
