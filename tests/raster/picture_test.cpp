// Pictures: the visible span of every row, the opaque flag, and pictures that hold nothing.
#include "raster_test_util.h"

namespace raster_test {
namespace {

TEST(RasterPicture, RowSpansCoverExactlyTheVisiblePixels) {
    const std::uint32_t o = 0xFF336699u, t = 0x00FFFFFFu, faint = 0x01000000u;
    struct Case {
        std::vector<std::uint32_t> row;
        int begin, end;
    };
    const Case cases[] = {
        {{t, t, t, t}, 0, 0},          // nothing visible: begin == end
        {{o, o, o, o}, 0, 4},          // all of it
        {{t, o, o, t}, 1, 3},          // margins both sides
        {{t, t, t, o}, 3, 4},          // last pixel only
        {{o, t, t, t}, 0, 1},          // first pixel only
        {{t, o, t, o}, 1, 4},          // a hole inside the span stays inside it
        {{t, faint, t, t}, 1, 2},      // alpha 1 still shows
    };
    std::vector<std::uint32_t> pixels;
    for (const Case& c : cases) pixels.insert(pixels.end(), c.row.begin(), c.row.end());
    const Picture picture(4, static_cast<int>(std::size(cases)), pixels);
    const PixelView view = picture.View();
    ASSERT_NE(view.rows, nullptr);
    EXPECT_EQ(view.stride, 4);
    for (int y = 0; y < view.height; ++y) {
        SCOPED_TRACE(y);
        if (cases[y].begin == cases[y].end) {
            EXPECT_EQ(view.rows[y].begin, view.rows[y].end);
        } else {
            EXPECT_EQ(view.rows[y].begin, cases[y].begin);
            EXPECT_EQ(view.rows[y].end, cases[y].end);
        }
    }
    EXPECT_FALSE(picture.Opaque());
}

TEST(RasterPicture, OpaqueOnlyWhenEveryPixelHasFullAlpha) {
    struct Case {
        const char* name;
        std::uint32_t odd;  // the one pixel that may differ
        bool opaque;
    };
    const Case cases[] = {
        {"all full", 0xFF000000u, true},
        {"one at 254", 0xFEFFFFFFu, false},
        {"one see-through", 0x00000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> pixels(16, 0xFF808080u);
        pixels[13] = c.odd;  // late in the picture: the check must not stop early
        const Picture picture(4, 4, pixels);
        EXPECT_EQ(picture.Opaque(), c.opaque);
        EXPECT_EQ(picture.View().opaque, c.opaque);
    }
}

TEST(RasterPicture, WrongSizesGiveAnEmptyPictureThatDrawsNothing) {
    struct Case {
        const char* name;
        int w, h;
        std::size_t count;
    };
    const Case cases[] = {
        {"one pixel short", 4, 4, 15},
        {"one pixel over", 4, 4, 17},
        {"negative width", -4, 4, 16},
        {"negative height", 4, -4, 16},
        {"no pixels for a size", 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture(c.w, c.h, std::vector<std::uint32_t>(c.count, 0xFFFFFFFFu));
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
        EXPECT_EQ(picture.Bytes(), 0u);
        Canvas canvas = GroundCanvas();
        canvas.Blit(picture.View(), {0, 0, 4, 4}, 0, 0, 255, true);
        canvas.Blit(picture.View(), {0, 0, 4, 4}, 0, 0, 255, false);
        canvas.BlitScaled(picture.View(), {0, 0, 4, 4}, {0, 0, 8, 8}, 255, false);
        canvas.BlitRotated(picture.View(), {0, 0, 4, 4}, 4, 4, 8, 8, 0.5, true, 255, false);
        EXPECT_TRUE(AllGround(canvas));
    }
}

}  // namespace
}  // namespace raster_test
