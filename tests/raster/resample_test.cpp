// Smooth copies at another size: area averaging with colours weighted by alpha.
#include "platform/raster/resample.h"

#include <random>

#include "raster_test_util.h"

namespace raster_test {
namespace {

using platform::raster::Resample;

// Against a 6x6 source these cover shrinking, enlarging, ratios that are not whole, and 13x2,
// which stretches one way while it shrinks the other.
const std::pair<int, int> kSizes[] = {{1, 1}, {2, 2}, {3, 3}, {5, 7}, {4, 4}, {9, 9}, {13, 2}};

TEST(RasterResample, OpaqueStaysOpaqueAndAFlatColourStaysExact) {
    std::mt19937 random(3);
    std::vector<std::uint32_t> noisy(36), flat(36, 0xFF8A3C11u), flatHalf(36, 0x80C0FFEEu);
    for (std::uint32_t& p : noisy) p = 0xFF000000u | (random() & 0xFFFFFFu);
    const Picture noisyPicture(6, 6, noisy), flatPicture(6, 6, flat), halfPicture(6, 6, flatHalf);
    for (const auto& [w, h] : kSizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const Picture a = Resample(noisyPicture.View(), {0, 0, 6, 6}, w, h);
        ASSERT_EQ(a.Width(), w);
        ASSERT_EQ(a.Height(), h);
        // Holds only if each alpha comes out as exactly 255: weights that add up to slightly less
        // than one and are then cut off would give 254.
        EXPECT_TRUE(a.Opaque());
        const Picture b = Resample(flatPicture.View(), {0, 0, 6, 6}, w, h);
        // The half see-through colour is multiplied by its alpha and divided by it again, and has
        // to return unchanged. The source is an inner part, so its offset is used as well.
        const Picture c = Resample(halfPicture.View(), {1, 2, 4, 3}, w, h);
        for (int i = 0; i < w * h; ++i) {
            ASSERT_EQ(b.Pixels()[i], 0xFF8A3C11u) << i;
            ASSERT_EQ(c.Pixels()[i], 0x80C0FFEEu) << i;
        }
    }
}

TEST(RasterResample, HalvingAveragesBlocksOfFour) {
    std::mt19937 random(5);
    std::vector<std::uint32_t> px(16);
    for (std::uint32_t& p : px) p = 0xFF000000u | (random() & 0xFFFFFFu);
    // Index 5 is pixel (1, 1), in the top left block, and index 10 is (2, 2), in the bottom right
    // one.
    px[5] = 0x40FF0000u;   // one pixel mostly see-through
    px[10] = 0x00123456u;  // one wholly see-through
    const Picture picture(4, 4, px);
    const Picture half = Resample(picture.View(), {0, 0, 4, 4}, 2, 2);
    ASSERT_EQ(half.Width(), 2);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
            // Alpha is a plain mean, while colours are weighted by alpha. In the top left block
            // the alphas add up to 3 * 255 + 64 = 829, so the result is about 207.25 and the faint
            // red pixel counts for 64 / 829 of the colour.
            double alpha = 0, sums[3] = {0, 0, 0};
            for (int y = 2 * by; y < 2 * by + 2; ++y)
                for (int x = 2 * bx; x < 2 * bx + 2; ++x) {
                    const std::uint32_t p = px[y * 4 + x];
                    const double a = p >> 24;
                    alpha += a;
                    for (int c = 0; c < 3; ++c) sums[c] += a * Channel(p, 16 - 8 * c);
                }
            const std::uint32_t got = half.Pixels()[by * 2 + bx];
            SCOPED_TRACE(testing::Message() << "block " << bx << "," << by << ": " << std::hex << got);
            EXPECT_NEAR(static_cast<double>(got >> 24), alpha / 4, 0.51);
            // Dividing is possible because each block keeps at least three opaque pixels. Rounding
            // to the nearest level is off by at most 0.5, which the 0.51 allows for.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(Channel(got, 16 - 8 * c), sums[c] / alpha, 0.51);
        }
}

// A shape's edge next to see-through pixels (whatever colour they carry) keeps its own colour.
TEST(RasterResample, SeeThroughNeighboursDoNotDarkenColours) {
    // Half of the area is see-through black. An unweighted mean would halve the red to about 128;
    // weighting by alpha leaves the colour alone and halves only the alpha.
    const Picture edge(2, 2, {0xFFFF8000u, 0x00000000u, 0x00000000u, 0xFFFF8000u});
    const Picture one = Resample(edge.View(), {0, 0, 2, 2}, 1, 1);
    ASSERT_EQ(one.Width(), 1);
    EXPECT_EQ(one.Pixels()[0] & 0xFFFFFFu, 0xFF8000u);
    EXPECT_NEAR(static_cast<double>(one.Pixels()[0] >> 24), 127.5, 0.51);

    // Wholly see-through stays wholly see-through, not a faint black.
    const Picture clear(4, 4, std::vector<std::uint32_t>(16, 0x00FFFFFFu));
    // The alphas add up to zero here, so there is no weight to divide the colours by. Only the
    // alpha of the result is checked.
    const Picture small = Resample(clear.View(), {0, 0, 4, 4}, 3, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(small.Pixels()[i] >> 24, 0u);
}

TEST(RasterResample, SamePartAtTheSameSizeIsACopy) {
    const Picture picture = MarkedPicture();
    // The part starts at (1, 1) and ends on the picture's last row, so the expected marks are
    // shifted by one both ways.
    const Picture part = Resample(picture.View(), {1, 1, 2, 3}, 2, 3);
    ASSERT_EQ(part.Width(), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(part.Pixels()[y * 2 + x], Marked(x + 1, y + 1));
}

TEST(RasterResample, NothingToMakeGivesAnEmptyPicture) {
    const Picture picture = MarkedPicture();
    struct Case {
        const char* name;
        PixelView view;
        IntRect from;
        int w, h;
    };
    // The negative size is -3 both ways, whose product is a positive 9, so the sides have to be
    // checked one by one. The rectangle at x = 4 begins just past the right edge, and the one at
    // -8 ends before the picture starts.
    const Case cases[] = {
        {"zero width", picture.View(), {0, 0, 4, 4}, 0, 3},
        {"zero height", picture.View(), {0, 0, 4, 4}, 3, 0},
        {"negative size", picture.View(), {0, 0, 4, 4}, -3, -3},
        {"null view", PixelView{}, {0, 0, 4, 4}, 3, 3},
        {"empty from", picture.View(), {1, 1, 0, 2}, 3, 3},
        {"from off the picture", picture.View(), {4, 0, 4, 4}, 3, 3},
        {"from far off the picture", picture.View(), {100, 100, 4, 4}, 3, 3},
        {"from before the picture", picture.View(), {-8, -8, 4, 4}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture out = Resample(c.view, c.from, c.w, c.h);
        // Both sides must be zero, even where only one of the requested sizes was.
        EXPECT_EQ(out.Width(), 0);
        EXPECT_EQ(out.Height(), 0);
    }
}

}  // namespace
}  // namespace raster_test
