// The shortcuts of drawing draw exactly what the general path draws: solid runs copied rather than
// blended, a clear left undone under a picture that covers it, pixels held in the page's order, and
// the check that a picture is solid.
#include <algorithm>
#include <random>
#include <string>

#include "platform/raster/blend_rows.h"
#include "raster_test_util.h"

namespace raster_test {
namespace {

using platform::raster::AllSolid;
using platform::raster::PixelOrder;
using platform::raster::SwapRedBlue;
using platform::raster::ToCanvasBytes;

// A picture from rows of letters: 'o' solid, '.' see-through, 'p' partly see-through (random alpha
// 1 to 254); random colours throughout, see-through pixels included.
Picture Drawn(const std::vector<std::string>& rows, std::mt19937& random) {
    std::vector<std::uint32_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) {
            const std::uint32_t alpha = c == 'o' ? 0xFFu : c == '.' ? 0u : 1u + random() % 254u;
            pixels.push_back((alpha << 24) | (random() & 0xFFFFFFu));
        }
    }
    return Picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), std::move(pixels));
}

PixelView General(const Picture& picture) {
    PixelView view = picture.View();
    view.rows = nullptr;
    view.runs = nullptr;
    view.firstRun = nullptr;
    return view;
}

Canvas Noise(int w, int h, std::mt19937& random) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (std::uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    Canvas canvas(w, h);
    canvas.Blit(Picture(w, h, pixels).View(), {0, 0, w, h}, 0, 0, 255, false);
    return canvas;
}

// The same picture with red and blue changed places: as the browser holds it.
Picture Swapped(const Picture& p) {
    std::vector<std::uint32_t> pixels(p.Pixels(),
                                      p.Pixels() + static_cast<std::size_t>(p.Width()) * p.Height());
    for (std::uint32_t& v : pixels) v = SwapRedBlue(v);
    return Picture(p.Width(), p.Height(), std::move(pixels));
}

// Rows of every kind, of odd and even widths: solid throughout, margins, narrow and wide gaps,
// short and long solid stretches between partly see-through pixels, single pixels.
const std::vector<std::vector<std::string>> kRowSets = {
    {"ooooooooooooo", "ooooooooooooo", "ooooooooooooo"},
    {"...ooooooooo.", "..ooooooooo..", ".ooooooooo..."},
    {"oooooooo..........oooooooo", "ooooooooo.ooooooooo.oooooo", "o.o.o.o.o.o.o.o.o.o.o.o.o."},
    {"pppoooooooooooppp", "ppoooooooppoooooo", "pppppppppppppppp."},
    {"ooooooo.ooooooo", "ooooooo........", "........ooooooo"},
    {"p", "o", "."},
    {"ppoopp..........ppoooooooooooopp...", "...................................",
     "oooooooooooooooooooooooooooooooooop"},
};

TEST(RasterFastPath, CopiedSolidRunsDrawWhatTheBlendDraws) {
    std::mt19937 random(11);
    constexpr int kCanvasW = 30, kCanvasH = 6;
    for (const auto& rows : kRowSets) {
        const Picture picture = Drawn(rows, random);
        const int w = picture.Width(), h = picture.Height();
        // Whole, and cut on every side of the picture.
        const IntRect froms[] = {
            {0, 0, w, h}, {1, 0, w - 1, h}, {0, 1, w - 1, h - 1}, {-2, -1, w + 3, h + 2}};
        // From wholly off the left to wholly off the right, crossing every edge of the canvas.
        const int xs[] = {-w - 1,           -w + 1,           -3,           -1,      0, 1,
                          kCanvasW - w - 1, kCanvasW - w + 1, kCanvasW - 2, kCanvasW};
        const int ys[] = {-h, -1, 0, 2, kCanvasH - 2, kCanvasH};
        const Canvas ground = Noise(kCanvasW, kCanvasH, random);
        for (const IntRect& from : froms) {
            for (int x : xs) {
                for (int y : ys) {
                    for (int factor : {255, 254, 128, 1}) {
                        SCOPED_TRACE(testing::Message()
                                     << rows[0] << " from " << from.x << "," << from.y << " " << from.w << "x"
                                     << from.h << " at " << x << "," << y << " factor " << factor);
                        Canvas fast = ground, general = ground;
                        fast.Blit(picture.View(), from, x, y, factor, true);
                        general.Blit(General(picture), from, x, y, factor, true);
                        ASSERT_TRUE(SameCanvas(fast, general));
                    }
                }
            }
        }
    }
}

// What the runs are: wide gaps left out, long solid stretches on their own, the rest mixed.
TEST(RasterFastPath, RunsLeaveOutWideGapsAndCopyLongSolidStretches) {
    struct Case {
        std::string row;
        std::vector<platform::raster::Run> runs;
    };
    const Case cases[] = {
        {"..oooooooo..", {{2, 10, true}}},
        {"oooooooo........oooooooo", {{0, 8, true}, {16, 24, true}}},
        {"ooooooo.ooooooo", {{0, 15, false}}},  // short solid stretches, narrow gap
        {"pooooooooooop", {{0, 1, false}, {1, 12, true}, {12, 13, false}}},
        {"pp.......pp", {{0, 11, false}}},                   // a gap of 7 stays inside
        {"pp........pp", {{0, 2, false}, {10, 12, false}}},  // a gap of 8 is left out
        {"............", {}},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Picture picture = Drawn({c.row}, random);
        const PixelView view = picture.View();
        ASSERT_NE(view.firstRun, nullptr);
        ASSERT_EQ(view.firstRun[1] - view.firstRun[0], static_cast<int>(c.runs.size()));
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const platform::raster::Run& run = view.runs[view.firstRun[0] + static_cast<int>(i)];
            EXPECT_EQ(run.begin, c.runs[i].begin) << i;
            EXPECT_EQ(run.end, c.runs[i].end) << i;
            EXPECT_EQ(run.solid, c.runs[i].solid) << i;
        }
    }
}

// A clear followed by each kind of drawing gives what painting the colour at once would have; each
// kind of drawing on a canvas held in the page's order (its pictures too) reads back as it would
// natively.
TEST(RasterFastPath, AClearATurnOrThePageOrderLeftUndoneIsNeverSeen) {
    std::mt19937 random(5);
    constexpr int kW = 9, kH = 7;
    const Picture solid = Drawn(std::vector<std::string>(kH, std::string(kW, 'o')), random);
    const Picture shapes = Drawn(std::vector<std::string>(kH, "..ppoo.op"), random);
    const Picture small = Drawn({"ooo", "ooo"}, random);
    struct Case {
        const char* name;
        void (*draw)(Canvas&, const Picture& solid, const Picture& shapes, const Picture& small);
    };
    const Case cases[] = {
        {"nothing drawn", [](Canvas&, const Picture&, const Picture&, const Picture&) {}},
        {"a copy of see-through pixels over all of it",
         [](Canvas& c, const Picture&, const Picture& p, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, 0, 0, 255, false);
         }},
        {"a solid picture blended over all of it",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, 0, 0, 255, true);
         }},
        {"a solid picture at a factor",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, 0, 0, 200, true);
         }},
        {"a picture with see-through pixels blended over all of it",
         [](Canvas& c, const Picture&, const Picture& p, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, 0, 0, 255, true);
         }},
        {"a copy hanging over every edge",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, -1, -1, 255, false);
         }},
        {"a copy one pixel short of the right",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW - 1, kH}, 0, 0, 255, false);
         }},
        {"a copy one pixel short of the bottom",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH - 1}, 0, 0, 255, false);
         }},
        {"a small copy",
         [](Canvas& c, const Picture&, const Picture&, const Picture& p) {
             c.Blit(p.View(), {0, 0, 3, 2}, 2, 3, 255, false);
         }},
        {"a copy wholly off the canvas",
         [](Canvas& c, const Picture& p, const Picture&, const Picture&) {
             c.Blit(p.View(), {0, 0, kW, kH}, kW, 0, 255, false);
         }},
        {"stretched over all of it",
         [](Canvas& c, const Picture&, const Picture&, const Picture& p) {
             c.BlitScaled(p.View(), {0, 0, 3, 2}, {0, 0, kW, kH}, 255, false);
         }},
        {"turned",
         [](Canvas& c, const Picture&, const Picture&, const Picture& p) {
             c.BlitRotated(p.View(), {0, 0, 3, 2}, 4, 3, 6, 4, 0.5, false, 255, true);
         }},
        {"a half-mixed box",
         [](Canvas& c, const Picture&, const Picture&, const Picture&) {
             c.FillRect({1, 1, 5, 4}, 0x80FF40u, 128);
         }},
        {"a line", [](Canvas& c, const Picture&, const Picture&,
                      const Picture&) { c.DrawLine(0, 0, 8, 6, 0x123456u, 255); }},
        {"cleared again in another colour",
         [](Canvas& c, const Picture&, const Picture&, const Picture&) { c.Clear(0x00FF00u); }},
        {"covered, cleared again and drawn on in part",
         [](Canvas& c, const Picture& solid, const Picture&, const Picture& small) {
             c.Blit(solid.View(), {0, 0, kW, kH}, 0, 0, 255, false);
             c.Clear(0x0000FFu);
             c.Blit(small.View(), {0, 0, 3, 2}, 1, 1, 255, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas undone = Noise(kW, kH, random);
        Canvas painted = undone;
        undone.Clear(0x654321u);
        painted.FillRect({0, 0, kW, kH}, 0x654321u, 255);
        c.draw(undone, solid, shapes, small);
        c.draw(painted, solid, shapes, small);
        // Both ways of reading the pixels see the clear.
        EXPECT_TRUE(SameCanvas(undone, painted));
        EXPECT_EQ(PixelsOf(undone), PixelsOf(painted));

        // A frame handed to the page (turned into the canvas' byte order where it lies) and then
        // drawn on, or read, is as if it had not been.
        Canvas plain = Noise(kW, kH, random);
        Canvas handed = plain;
        const std::vector<std::uint32_t> before = PixelsOf(plain);
        std::vector<std::uint32_t> turned(before.size());
        ToCanvasBytes(turned.data(), before.data(), before.size());
        const std::uint32_t* order = handed.PixelsInCanvasOrder();
        EXPECT_TRUE(std::equal(turned.begin(), turned.end(), order));
        c.draw(plain, solid, shapes, small);
        c.draw(handed, solid, shapes, small);
        EXPECT_TRUE(SameCanvas(handed, plain));
        EXPECT_EQ(PixelsOf(handed), PixelsOf(plain));

        // The page's order: the same start, the same drawing with its pictures in that order. It is
        // read back in 0xAARRGGBB, hands the page the same bytes, and draws on after either read
        // as if neither had happened.
        const Picture start = Drawn(std::vector<std::string>(kH, std::string(kW, 'o')), random);
        Canvas native(kW, kH, PixelOrder::Argb);
        Canvas page(kW, kH, PixelOrder::Abgr);
        native.Blit(start.View(), {0, 0, kW, kH}, 0, 0, 255, false);
        page.Blit(Swapped(start).View(), {0, 0, kW, kH}, 0, 0, 255, false);
        const Picture solidPage = Swapped(solid), shapesPage = Swapped(shapes), smallPage = Swapped(small);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "drawn" : "drawn again after both reads");
            c.draw(native, solid, shapes, small);
            c.draw(page, solidPage, shapesPage, smallPage);
            const std::vector<std::uint32_t> shown = PixelsOf(native);
            std::vector<std::uint32_t> bytes(shown.size());
            ToCanvasBytes(bytes.data(), shown.data(), shown.size());
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), page.PixelsInCanvasOrder()));
            // Read last in 0xAARRGGBB: the next round draws on pixels turned for that reader.
            EXPECT_EQ(PixelsOf(page), shown);
        }
    }
}

// A solid picture as wide as the canvas (a movie over the play field) is copied in one block
// where its rows follow on from each other: the same as row by row, pixel by pixel.
TEST(RasterFastPath, SolidPicturesAsWideAsTheCanvasCopyAsOneBlock) {
    std::mt19937 random(9);
    constexpr int kW = 7, kH = 5;
    for (int height : {1, 3, kH, kH + 4}) {
        for (int width : {kW, kW + 2}) {
            const Picture picture = Drawn(std::vector<std::string>(height, std::string(width, 'o')), random);
            PixelView general = picture.View();
            general.opaque = false;  // copied a pixel at a time
            const IntRect froms[] = {
                {0, 0, width, height}, {0, 1, kW, height - 1}, {1, 0, kW, height}, {0, 0, kW, 1}};
            for (const IntRect& from : froms) {
                for (int y : {-height, -2, -1, 0, 1, kH - 1, kH}) {
                    for (bool blend : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << width << "x" << height << " from " << from.x << "," << from.y << " "
                                     << from.w << "x" << from.h << " at y " << y);
                        Canvas block = Noise(kW, kH, random);
                        Canvas rows = block;
                        block.Blit(picture.View(), from, 0, y, 255, blend);
                        rows.Blit(general, from, 0, y, 255, false);
                        ASSERT_TRUE(SameCanvas(block, rows));
                    }
                }
            }
        }
    }
}

TEST(RasterFastPath, AllSolidFindsAnyPixelShortOfFullAlphaWherever) {
    // Lengths around the widths of vector steps, the odd pixel at every place in turn.
    for (std::size_t n = 0; n <= 41; ++n) {
        std::vector<std::uint32_t> pixels(n, 0xFF123456u);
        EXPECT_TRUE(AllSolid(pixels.data(), n)) << n;
        for (std::size_t odd = 0; odd < n; ++odd) {
            for (std::uint32_t pixel : {0xFEFFFFFFu, 0x7F000000u, 0x00FFFFFFu}) {
                pixels[odd] = pixel;
                EXPECT_FALSE(AllSolid(pixels.data(), n)) << n << " at " << odd << " " << std::hex << pixel;
            }
            pixels[odd] = 0xFF000000u;
        }
        EXPECT_TRUE(AllSolid(pixels.data(), n)) << n << ", colours aside";
    }
}

// The canvas' byte order (red, green, blue, then 255 whatever the alpha) for lengths around the
// widths of vector steps, pixel by pixel the same as the plain formula; nothing written past n.
TEST(RasterFastPath, CanvasBytesSwapRedAndBlueAndMakeEveryPixelOpaque) {
    EXPECT_EQ(
        [] {
            std::uint32_t out = 0;
            const std::uint32_t in = 0x12345678u;
            ToCanvasBytes(&out, &in, 1);
            return out;
        }(),
        0xFF785634u);
    std::mt19937 random(4);
    for (std::size_t n = 0; n <= 37; ++n) {
        std::vector<std::uint32_t> in(n), out(n + 1, 0xDEADBEEFu);
        for (std::uint32_t& p : in) p = static_cast<std::uint32_t>(random());
        ToCanvasBytes(out.data(), in.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = in[i];
            EXPECT_EQ(out[i], 0xFF000000u | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16))
                << n << " " << i;
        }
        EXPECT_EQ(out[n], 0xDEADBEEFu) << n;
    }
}

}  // namespace
}  // namespace raster_test
