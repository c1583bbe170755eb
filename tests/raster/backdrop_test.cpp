// A background laid again copies only the tiles drawn over since, and a presenter copies only the
// tiles marked changed since the frame it showed: both must give, pass after pass, exactly the
// pixels of drawing everything afresh, whatever was drawn in between and however.
#include <algorithm>
#include <random>
#include <vector>

#include "platform/raster/tile_mask.h"
#include "raster_test_util.h"

namespace raster_test {
namespace {

using platform::raster::NewPictureStamp;
using platform::raster::PixelOrder;
using platform::raster::TileMask;

Picture RandomPicture(int w, int h, std::mt19937& random, bool solid) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Shapes on a see-through ground: wide see-through margins, solid and part see-through middles.
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        const bool inside = std::abs(2 * x - w) + std::abs(2 * y - h) < std::max(w, h);
        const std::uint32_t alpha = solid               ? 0xFFu
                                    : !inside           ? 0u
                                    : random() % 3 == 0 ? 1u + random() % 254u
                                                        : 0xFFu;
        pixels[i] = (alpha << 24) | (random() & 0xFFFFFFu);
    }
    return Picture(w, h, std::move(pixels));
}

// A frame around a picture: solid at the top and along the sides, part see-through at its inner edges,
// see-through inside.
Picture FramePicture(int w, int h, std::mt19937& random) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int inside = std::min({x - 2, w - 3 - x, y - 6});
            const std::uint32_t alpha = inside < 0 ? 0xFFu : inside < 2 ? 1u + random() % 254u : 0u;
            pixels[static_cast<std::size_t>(y) * w + x] = (alpha << 24) | (random() & 0xFFFFFFu);
        }
    }
    return Picture(w, h, std::move(pixels));
}

// A movie's picture: the same pixels in memory, drawn over between its stamps.
struct Movie {
    std::vector<std::uint32_t> pixels;
    std::uint64_t stamp = NewPictureStamp();
    PixelView View(int w, int h) const {
        PixelView v{pixels.data(), w, h, w};
        v.opaque = true;
        v.stamp = stamp;
        return v;
    }
};

// The screen of a presenter that copies only the marked tiles of each frame.
void Present(Canvas& canvas, std::vector<std::uint32_t>& screen) {
    const std::uint32_t* pixels = canvas.Pixels();
    canvas.ChangedSinceShown().ForEachStretch([&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * canvas.Width();
            std::copy(pixels + at + x0, pixels + at + x1,
                      screen.begin() + static_cast<std::ptrdiff_t>(at + x0));
        }
    });
    canvas.MarkShown();
}

TEST(RasterBackdrop, KeptBackgroundsAndPresentedTilesDrawWhatDrawingAfreshDraws) {
    // Sizes on and off the tile grid, and a canvas wider than 64 tiles (two words a tile row).
    const struct { int w, h; } sizes[] = {{48, 32}, {53, 37}, {7, 5}, {1090, 40}};
    for (const auto& size : sizes) {
        const int w = size.w, h = size.h;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::mt19937 random(static_cast<unsigned>(w * 31 + h));
        const Picture backgrounds[] = {RandomPicture(w, h, random, true), RandomPicture(w, h, random, true)};
        Movie movie;
        movie.pixels.resize(static_cast<std::size_t>(w) * h);
        for (std::uint32_t& p : movie.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
        const Picture frame = FramePicture(w, h, random);
        const Picture sprites[] = {RandomPicture(9, 7, random, false), RandomPicture(20, 18, random, false),
                                   RandomPicture(5, 5, random, true)};

        Canvas kept(w, h), fresh(w, h);
        std::vector<std::uint32_t> screen(static_cast<std::size_t>(w) * h, 0);
        for (int pass = 0; pass < 400; ++pass) {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            // The background, often over a clear as a pass begins: mostly the one laid last, sometimes
            // the other, a movie's next picture, a clear alone, a background not as wide as the canvas,
            // or none at all.
            if (random() % 2 == 0) {
                kept.Clear(0x000000u);
                fresh.Clear(0x000000u);
            }
            const int ground = static_cast<int>(random() % 20);
            PixelView back = backgrounds[0].View();
            if (ground == 1) back = backgrounds[1].View();
            if (ground >= 2 && ground <= 6) {
                if (ground == 2) {
                    for (int i = 0; i < 20; ++i) movie.pixels[random() % movie.pixels.size()] ^= 0x00FFFFFFu;
                    movie.stamp = NewPictureStamp();
                    // Read before it is laid again: what the canvas shows is still the picture it laid.
                    if (random() % 2 == 0) {
                        ASSERT_TRUE(SameCanvas(kept, fresh)) << "after the movie's change";
                    }
                }
                back = movie.View(w, h);
            }
            if (ground == 7) {
                kept.Clear(0x405060u);
                fresh.Clear(0x405060u);
            } else if (ground == 8) {
                kept.Blit(back, {0, 0, w, h}, 0, 1, 255, false);
                fresh.Blit(back, {0, 0, w, h}, 0, 1, 255, false);
            } else if (ground != 9) {
                PixelView unnamed = back;
                unnamed.stamp = 0;  // never kept: drawn afresh
                kept.Blit(back, {0, 0, w, h}, 0, 0, 255, false);
                fresh.Blit(unnamed, {0, 0, w, h}, 0, 0, 255, false);
            }
            // Then a few of every kind of drawing, anywhere, partly off the canvas too.
            const int draws = static_cast<int>(random() % 5);
            for (int d = 0; d < draws; ++d) {
                const Picture& sprite = sprites[random() % 3];
                const int x = static_cast<int>(random() % (w + 20)) - 10,
                          y = static_cast<int>(random() % (h + 20)) - 10;
                const int alpha = random() % 2 ? 255 : static_cast<int>(random() % 256);
                const IntRect whole{0, 0, sprite.Width(), sprite.Height()};
                for (Canvas* c : {&kept, &fresh}) {
                    switch (d % 6) {
                        case 0:
                            c->Blit(sprite.View(), whole, x, y, alpha, true);
                            break;
                        case 1:
                            c->BlitScaled(sprite.View(), whole, {x, y, 13, 11}, alpha, true);
                            break;
                        case 2:
                            c->BlitRotated(sprite.View(), whole, x, y, 10, 8, 0.7, d % 2 == 0, alpha, true);
                            break;
                        case 3:
                            c->FillRect({x, y, 6, 4}, 0x80FF20u, alpha);
                            break;
                        case 4:
                            c->FillTriangle(x, y, x + 9, y + 3, x + 2, y + 12, 0x2040FFu, alpha);
                            break;
                        default:
                            c->DrawLine(x, y, x + 15, y - 6, 0xFFFFFFu, alpha);
                            break;
                    }
                }
            }
            // A frame around the picture, drawn last in most passes, now and then another way.
            const int overlay = static_cast<int>(random() % 8);
            if (overlay < 6 || overlay == 7) {
                const int alpha = overlay == 7 ? 128 : 255;
                const int at = overlay == 6 ? 1 : 0;
                kept.Blit(frame.View(), {0, 0, w, h}, at, 0, alpha, true);
                fresh.Blit(frame.View(), {0, 0, w, h}, at, 0, alpha, true);
            }
            // And now and then something after it, over it.
            if (random() % 4 == 0) {
                const int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
                kept.FillRect({x, y, 5, 5}, 0xFF8000u, 200);
                fresh.FillRect({x, y, 5, 5}, 0xFF8000u, 200);
            }
            // Most passes end as the game's do; some pass by unshown and unread.
            const int end = static_cast<int>(random() % 4);
            if (end == 3) continue;
            if (end < 2) kept.FinishFrame();
            // A reader now and then takes the pixels in the other order (a screenshot on the page).
            if (random() % 10 == 0) (void)kept.PixelsIn(PixelOrder::Abgr);
            ASSERT_TRUE(SameCanvas(kept, fresh));
            Present(kept, screen);
            ASSERT_TRUE(std::equal(screen.begin(), screen.end(), fresh.Pixels())) << "the presented screen";
        }
    }
}

// A pass that lays the background again and leaves the frame's tiles as they were, then changes (or
// frees) the background's pixels before its frame is read: the canvas shows the background as laid.
TEST(RasterBackdrop, ABackgroundChangedBeforeTheFrameIsReadIsShownAsLaid) {
    std::mt19937 random(9);
    constexpr int w = 40, h = 32;
    Movie movie;
    movie.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::uint32_t& p : movie.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    const Picture frame = FramePicture(w, h, random);
    Canvas kept(w, h), fresh(w, h);
    for (Canvas* c : {&kept, &fresh}) {
        PixelView back = movie.View(w, h);
        if (c == &fresh) back.stamp = 0;
        c->Blit(back, {0, 0, w, h}, 0, 0, 255, false);
        c->Blit(frame.View(), {0, 0, w, h}, 0, 0, 255, true);
        (void)c->Pixels();
        c->Blit(back, {0, 0, w, h}, 0, 0, 255, false);  // the frame's tiles wait to be drawn again
    }
    for (std::uint32_t& p : movie.pixels) p ^= 0x00FFFFFFu;
    movie.stamp = NewPictureStamp();
    std::vector<std::uint32_t> laid(movie.pixels);
    for (std::uint32_t& p : laid) p ^= 0x00FFFFFFu;
    EXPECT_TRUE(std::equal(laid.begin(), laid.end(), kept.Pixels()));
    EXPECT_TRUE(std::equal(laid.begin(), laid.end(), fresh.Pixels()));
}

using Stretches = std::vector<std::vector<int>>;

Stretches StretchesOf(const TileMask& mask) {
    Stretches out;
    mask.ForEachStretch([&](int x0, int y0, int x1, int y1) { out.push_back({x0, y0, x1, y1}); });
    return out;
}

// What a pass that only moves a small sprite over the kept background marks for the presenter: the
// tiles under its old place and its new one, nothing else; a clear marks everything.
TEST(RasterBackdrop, ASmallSpriteMovedMarksOnlyTheTilesItTouched) {
    std::mt19937 random(7);
    const Picture back = RandomPicture(96, 64, random, true);
    const Picture sprite = RandomPicture(8, 8, random, true);
    Canvas canvas(96, 64);
    canvas.Blit(back.View(), {0, 0, 96, 64}, 0, 0, 255, false);
    canvas.Blit(sprite.View(), {0, 0, 8, 8}, 4, 4, 255, true);
    canvas.MarkShown();

    canvas.Blit(back.View(), {0, 0, 96, 64}, 0, 0, 255, false);
    canvas.Blit(sprite.View(), {0, 0, 8, 8}, 50, 36, 255, true);
    canvas.FinishFrame();
    TileMask expected(96, 64);
    expected.Clear();
    expected.MarkRect(4, 4, 12, 12);
    expected.MarkRect(50, 36, 58, 44);
    EXPECT_EQ(StretchesOf(canvas.ChangedSinceShown()), StretchesOf(expected));

    canvas.MarkShown();
    canvas.Clear(0);
    expected.MarkAll();
    EXPECT_EQ(StretchesOf(canvas.ChangedSinceShown()), StretchesOf(expected));
}

TEST(RasterBackdrop, TileMaskMarksTheTilesOfEachRowStretch) {
    constexpr int T = TileMask::kTile;
    // 70 tiles a row, the last cut short: a stretch crosses from one word of the row to the next.
    constexpr int W = 70 * T - 4, H = 2 * T + 4;
    TileMask mask(W, H);
    mask.Clear();
    EXPECT_TRUE(mask.Empty());
    mask.Mark(3, 62 * T + 1, 65 * T - 1);  // tiles 62 to 64 of the first tile row
    mask.Mark(2 * T + 1, 0, 1);            // the first tile of the last tile row
    mask.MarkRect(W - 2, 0, W, H);         // the last tile of every tile row
    EXPECT_EQ(StretchesOf(mask), (Stretches{{62 * T, 0, 65 * T, T},
                                            {69 * T, 0, W, T},
                                            {69 * T, T, W, 2 * T},
                                            {0, 2 * T, T, H},
                                            {69 * T, 2 * T, W, H}}));
    EXPECT_TRUE(mask.AnyIn(T + 2, W - 1, W));
    EXPECT_FALSE(mask.AnyIn(T + 2, 0, 69 * T));
}

}  // namespace
}  // namespace raster_test
