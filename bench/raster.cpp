// Nanoseconds per pixel of the raster library's hot loops on the full 480x640 canvas: an opaque
// copy, a blended picture with alpha, a blended 0.8x stretch and a half-alpha rectangle (the
// title's ripples). Median and 99th percentile of many runs, in thread CPU time. Then the play
// scene's drawing with the game's own pictures (the walls, a drop copied at 0.8x, a solid movie
// picture over the whole field), each drawn the way drawing does it and the general way (every
// pixel of a picture's row span blended, the clear done at once, a movie's picture copied a pixel
// at a time): the two give the same pixels, and the ratio is what the shortcuts save.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/core/picture_file.h"
#include "platform/raster/canvas.h"
#include "platform/raster/picture.h"
#include "platform/raster/resample.h"

using platform::raster::Canvas;
using platform::raster::IntRect;
using platform::raster::Picture;
using platform::raster::PixelView;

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
    std::printf("%-38s %8.3f ns/pixel median  %8.3f p99  (%.3f ms a frame)\n", name, s.median, s.p99,
                s.median * pixels / 1e6);
}

// What drawing knew before it kept a picture's solid runs: the spans of its rows only.
PixelView SpansOnly(PixelView view) {
    view.runs = nullptr;
    view.firstRun = nullptr;
    return view;
}

// The play scene's pass, drawn into `canvas`: a clear, the movie over the whole field, the drops,
// the walls and the two digits of the clock. `fast` draws as the game does; otherwise the general
// way: clear at once, the movie copied a pixel at a time, pictures blended over their row spans.
void PlayPass(Canvas& canvas, const Picture& movie, const Picture& drop, const Picture& walls,
              const Picture& digits, bool fast) {
    canvas.Clear(0);
    if (!fast) canvas.FillRect({0, 0, kW, kH}, 0, 255);
    PixelView movieView{movie.Pixels(), kW, kH, kW, nullptr, fast};
    canvas.Blit(movieView, {0, 0, kW, kH}, 0, 0, 255, false);
    const auto view = [fast](const Picture& p) { return fast ? p.View() : SpansOnly(p.View()); };
    const int dropAt[][2] = {{20, 60}, {180, 140}, {300, 40}, {90, 300}, {250, 380}, {340, 480}};
    for (const auto& at : dropAt)
        canvas.Blit(view(drop), {0, 0, drop.Width(), drop.Height()}, at[0], at[1], 255, true);
    canvas.Blit(view(walls), {0, 0, kW, kH}, 0, 0, 255, true);
    canvas.Blit(view(digits), {0, 4 * 37, 27, 37}, 92, 12, 255, true);
    canvas.Blit(view(digits), {0, 3 * 37, 27, 37}, 122, 11, 255, true);
}

void PlayScene() {
    const std::string pic = std::string(PELMARK_TEST_ASSETS) + "/pic/";
    const Picture walls = platform::detail::DecodePictureFile(pic + "frame.png");
    const Picture drops = platform::detail::DecodePictureFile(pic + "drop_red.png");
    const Picture digits = platform::detail::DecodePictureFile(pic + "number.png");
    if (walls.Width() != kW || drops.Width() == 0 || digits.Width() == 0) {
        std::fprintf(stderr, "raster bench: the play scene's pictures are missing from %s\n", pic.c_str());
        return;
    }
    const Picture drop = platform::raster::Resample(drops.View(), {0, 0, 160, 160}, 128, 128);
    std::mt19937 random(2);
    std::vector<std::uint32_t> moviePixels(kW * kH);
    for (std::uint32_t& p : moviePixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    const Picture movie(kW, kH, moviePixels);
    const double full = static_cast<double>(kW) * kH;

    Canvas fast(kW, kH), general(kW, kH);
    PlayPass(fast, movie, drop, walls, digits, true);
    PlayPass(general, movie, drop, walls, digits, false);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (fast.Pixel(x, y) != general.Pixel(x, y)) {
                std::fprintf(stderr, "raster bench: the play pass differs at (%d, %d)\n", x, y);
                return;
            }

    std::printf("the play scene's drawing (the same pixels both ways), load %.2f\n", bench::LoadAverage());
    Measure("walls blended, as drawn", full, [&] {
        fast.Blit(walls.View(), {0, 0, kW, kH}, 0, 0, 255, true);
    });
    Measure("walls blended, general", full, [&] {
        general.Blit(SpansOnly(walls.View()), {0, 0, kW, kH}, 0, 0, 255, true);
    });
    const double dropPixels = static_cast<double>(drop.Width()) * drop.Height();
    Measure("drop at 0.8x blended, as drawn", dropPixels, [&] {
        fast.Blit(drop.View(), {0, 0, 128, 128}, 90, 300, 255, true);
    });
    Measure("drop at 0.8x blended, general", dropPixels, [&] {
        general.Blit(SpansOnly(drop.View()), {0, 0, 128, 128}, 90, 300, 255, true);
    });
    Measure("clear + solid movie copied, as drawn", full, [&] {
        fast.Clear(0);
        fast.Blit({movie.Pixels(), kW, kH, kW, nullptr, true}, {0, 0, kW, kH}, 0, 0, 255, false);
    });
    Measure("clear + movie copied, general", full, [&] {
        general.Clear(0);
        general.FillRect({0, 0, kW, kH}, 0, 255);
        general.Blit({movie.Pixels(), kW, kH, kW, nullptr, false}, {0, 0, kW, kH}, 0, 0, 255, false);
    });
    Measure("solid movie blended, as drawn", full, [&] {
        fast.Blit({movie.Pixels(), kW, kH, kW, nullptr, true}, {0, 0, kW, kH}, 0, 0, 255, true);
    });
    Measure("movie blended, general", full, [&] {
        general.Blit({movie.Pixels(), kW, kH, kW, nullptr, false}, {0, 0, kW, kH}, 0, 0, 255, true);
    });
    Measure("whole play pass, as drawn", full, [&] { PlayPass(fast, movie, drop, walls, digits, true); });
    Measure("whole play pass, general", full, [&] { PlayPass(general, movie, drop, walls, digits, false); });
    std::printf("(checksums %08x %08x)\n", fast.Pixel(kW / 2, kH / 2), general.Pixel(kW / 2, kH / 2));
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
    Measure("Blit blended, picture with alpha", full,
            [&] { canvas.Blit(shapes.View(), all, 0, 0, 255, true); });
    Measure("Blit blended, alpha 128", full, [&] { canvas.Blit(shapes.View(), all, 0, 0, 128, true); });
    const int sw = kW * 4 / 5, sh = kH * 4 / 5;
    Measure("BlitScaled blended 0.8x", static_cast<double>(sw) * sh, [&] {
        canvas.BlitScaled(shapes.View(), all, {48, 64, sw, sh}, 255, true);
    });
    Measure("FillRect alpha 128", full, [&] { canvas.FillRect(all, 0x3366CC, 128); });
    Measure("FillRect alpha 255", full, [&] { canvas.FillRect(all, 0x3366CC, 255); });
    // Keep the result observable.
    std::printf("(checksum %08x)\n", canvas.Pixel(kW / 2, kH / 2));
    PlayScene();
    return 0;
}
