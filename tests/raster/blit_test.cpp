// Drawing pictures: clipping against the canvas and the picture, copying against blending, the
// blend arithmetic, row-span skipping, nearest sampling when stretched, turning and mirroring.
#include <cmath>
#include <limits>
#include <random>

#include "raster_test_util.h"

namespace raster_test {
namespace {

// Every position from well off the left/top to well off the right/bottom of an 8x8 canvas.
const int kPositions[] = {-12, -5, -3, -1, 0, 2, 4, 5, 7, 8, 9, 12};

// `from` rectangles of a 4x4 picture: whole, inside, hanging over each edge, and wholly off it.
const IntRect kFroms[] = {
    {0, 0, 4, 4}, {1, 1, 2, 2}, {-1, -1, 4, 4}, {2, 1, 4, 4}, {-2, 2, 3, 5}, {-8, 0, 4, 4}, {0, 4, 4, 4},
};

// What a one-to-one copy of `from` at (x, y) leaves at canvas pixel (cx, cy).
std::uint32_t ExpectedBlit(IntRect from, int x, int y, int cx, int cy) {
    // Maps a canvas pixel back to the picture. The mapping uses `from` before any clipping, so
    // cutting off a part must not shift the rest: with from.x = -1 and x = 2, canvas column 2 maps
    // to source column -1 and stays ground, while column 3 shows source column 0.
    const int sx = from.x + cx - x, sy = from.y + cy - y;
    const bool inFrom = sx >= from.x && sx < from.x + from.w && sy >= from.y && sy < from.y + from.h;
    const bool inPicture = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
    return inFrom && inPicture ? Marked(sx, sy) : kGround;
}

// The source coordinate under the centre of destination pixel i when `n` source pixels cover `m`.
int Nearest(int i, int n, int m) {
    // Works out (i + 0.5) * n / m in whole numbers, so no rounding error can creep in. Halving 4
    // to 2 gives 4/4 = 1 and 12/4 = 3; doubling 4 to 8 gives 0, 0, 1, 1 and so on. The division
    // rounds towards zero, which is rounding down only while i is not negative.
    return static_cast<int>(((2 * static_cast<long long>(i) + 1) * n) / (2 * static_cast<long long>(m)));
}

// The ratio comes from the whole of `from` and `to`, never from the parts left after clipping.
// Taking from.x = 2, from.w = 4 and to.w = 8, destination column 3 reads source column 2 + 1 = 3,
// and column 4 reads 2 + 2 = 4, which is off the picture and leaves the ground.
std::uint32_t ExpectedScaled(IntRect from, IntRect to, int cx, int cy) {
    // Must come first: past it, Nearest gets an index of at least 0 and a destination size above
    // 0. A size of 0 fails this test for every pixel, so it never becomes a divisor.
    if (cx < to.x || cx >= to.x + to.w || cy < to.y || cy >= to.y + to.h) return kGround;
    const int sx = from.x + Nearest(cx - to.x, from.w, to.w), sy = from.y + Nearest(cy - to.y, from.h, to.h);
    return sx >= 0 && sx < 4 && sy >= 0 && sy < 4 ? Marked(sx, sy) : kGround;
}

TEST(RasterBlit, ClipsOnEverySideAndAgainstThePicture) {
    const Picture picture = MarkedPicture();
    // ExpectedBlit knows nothing of blend: copying and blending have to give the same pixels here,
    // which works only with a picture that has no see-through pixels.
    for (bool blend : {true, false}) {
        for (const IntRect& from : kFroms) {
            for (int x : kPositions) {
                for (int y : kPositions) {
                    // A new canvas for each case, so that pixels left by an earlier position
                    // cannot stand in for ones this draw missed.
                    Canvas canvas = GroundCanvas();
                    canvas.Blit(picture.View(), from, x, y, 255, blend);
                    // Looks at the whole canvas and not just the target rectangle, so a pixel
                    // written outside the clipped area fails as well.
                    for (int cy = 0; cy < 8; ++cy)
                        for (int cx = 0; cx < 8; ++cx)
                            ASSERT_EQ(canvas.Pixel(cx, cy), ExpectedBlit(from, x, y, cx, cy))
                                << "from {" << from.x << "," << from.y << "," << from.w << "," << from.h << "} at ("
                                << x << "," << y << ") blend " << blend << " pixel (" << cx << "," << cy << ")";
                }
            }
        }
    }
}

TEST(RasterBlit, ScaledClipsAndSamplesAtPixelCentres) {
    const Picture picture = MarkedPicture();
    // Sizes with exact ratios, and ones whose pixel centres fall exactly on a source pixel's edge.
    const std::pair<int, int> sizes[] = {{8, 8}, {2, 2}, {8, 2}, {6, 3}, {7, 5}, {12, 1}};
    for (bool blend : {true, false}) {
        for (const IntRect& from : kFroms) {
            // A width of 6 over 4 source pixels puts the centre of column 1 at 3 * 4 / 12 = 1
            // exactly, on the edge between source columns 0 and 1. Column 1 must win; a sampler
            // that lands a hair below the edge would take 0.
            for (const auto& [w, h] : sizes) {
                for (int x : kPositions) {
                    for (int y : kPositions) {
                        // With x = -5 and w = 8 over 4 source pixels, canvas column 0 is
                        // destination column 5 and reads 11 * 4 / 16 = 2. Starting the sampling
                        // afresh at the canvas edge would read 0 instead.
                        const IntRect to{x, y, w, h};
                        Canvas canvas = GroundCanvas();
                        canvas.BlitScaled(picture.View(), from, to, 255, blend);
                        for (int cy = 0; cy < 8; ++cy)
                            for (int cx = 0; cx < 8; ++cx)
                                ASSERT_EQ(canvas.Pixel(cx, cy), ExpectedScaled(from, to, cx, cy))
                                    << "from {" << from.x << "," << from.y << "," << from.w << "," << from.h
                                    << "} to {" << x << "," << y << "," << w << "," << h << "} blend " << blend
                                    << " pixel (" << cx << "," << cy << ")";
                    }
                }
            }
        }
    }
}

// The expected pixels are spelled out here without Nearest, so a mistake in that helper cannot
// hide the same mistake in the canvas.
TEST(RasterBlit, ScaledByTwoDuplicatesOrPicksCentres) {
    const Picture picture = MarkedPicture();
    Canvas up = GroundCanvas();
    up.BlitScaled(picture.View(), {0, 0, 4, 4}, {0, 0, 8, 8}, 255, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(up.Pixel(x, y), Marked(x / 2, y / 2)) << x << "," << y;

    // Halved, the centre of each new pixel sits on the corner shared by four: the lower right one.
    Canvas down = GroundCanvas();
    down.BlitScaled(picture.View(), {0, 0, 4, 4}, {0, 0, 2, 2}, 255, true);
    EXPECT_EQ(down.Pixel(0, 0), Marked(1, 1));
    EXPECT_EQ(down.Pixel(1, 0), Marked(3, 1));
    EXPECT_EQ(down.Pixel(0, 1), Marked(1, 3));
    EXPECT_EQ(down.Pixel(1, 1), Marked(3, 3));
    // The first pixels to the right of and below the 2x2 destination, which must stay untouched.
    EXPECT_EQ(down.Pixel(2, 0), kGround);
    EXPECT_EQ(down.Pixel(0, 2), kGround);
}

TEST(RasterBlit, NullOrEmptyViewsAndEmptyRectanglesDrawNothing) {
    const Picture picture = MarkedPicture();
    PixelView nullView;  // no pixels at all
    // Keeps the picture's pixel pointer and height, so only the width says that there is nothing
    // to draw.
    PixelView noRows = picture.View();
    noRows.width = 0;
    struct Case {
        const char* name;
        PixelView view;
        IntRect from;
    };
    const Case cases[] = {
        {"null view", nullView, {0, 0, 4, 4}},
        {"zero-width view", noRows, {0, 0, 4, 4}},
        {"zero-width from", picture.View(), {0, 0, 0, 4}},
        {"negative from", picture.View(), {0, 0, -4, -4}},
        {"from off the picture", picture.View(), {4, 4, 4, 4}},
        {"from far off the picture", picture.View(), {-100, -100, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool blend : {true, false}) {
            // The four draws share one canvas because none of them may leave a mark; a single
            // check at the end covers them together.
            Canvas canvas = GroundCanvas();
            canvas.Blit(c.view, c.from, 2, 2, 255, blend);
            canvas.BlitScaled(c.view, c.from, {0, 0, 8, 8}, 255, blend);
            canvas.BlitScaled(c.view, c.from, {1, 1, 3, 3}, 255, blend);
            canvas.BlitRotated(c.view, c.from, 4, 4, 8, 8, 0.3, false, 255, blend);
            EXPECT_TRUE(AllGround(canvas));
        }
    }
    // A destination with no area, or far off the canvas.
    Canvas canvas = GroundCanvas();
    // Sizes of zero and below, then rectangles and centres far outside the canvas, all on one
    // canvas that must still be bare ground at the end.
    canvas.BlitScaled(picture.View(), {0, 0, 4, 4}, {2, 2, 0, 5}, 255, true);
    canvas.BlitScaled(picture.View(), {0, 0, 4, 4}, {2, 2, 5, -1}, 255, true);
    canvas.BlitScaled(picture.View(), {0, 0, 4, 4}, {100000, 3, 9, 9}, 255, true);
    canvas.BlitScaled(picture.View(), {0, 0, 4, 4}, {-100000, -100000, 9, 9}, 255, true);
    canvas.BlitRotated(picture.View(), {0, 0, 4, 4}, 4, 4, 0, 8, 0.3, false, 255, true);
    canvas.BlitRotated(picture.View(), {0, 0, 4, 4}, 1e6, 4, 8, 8, 0.3, false, 255, true);
    canvas.BlitRotated(picture.View(), {0, 0, 4, 4}, -1e6, -1e6, 8, 8, 2.0, true, 255, true);
    EXPECT_TRUE(AllGround(canvas));
}

// NaN compares false with everything, so a test that rejects only what is "too small" or "too big"
// lets it through, and converting NaN, an infinity or a huge double to int is undefined in C++.
// Each case has to end with nothing drawn.
TEST(RasterBlit, RotatedSurvivesNumbersThatAreNotSane) {
    const Picture picture = MarkedPicture();
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The last row is finite throughout, so a check for NaN and infinity alone would not stop it;
    // its centre is simply far beyond the range of int.
    const double cases[][5] = {
        // cx, cy, w, h, angle
        {nan, 4, 4, 4, 0.5}, {4, nan, 4, 4, 0.5}, {inf, 4, 4, 4, 0.5}, {4, -inf, 4, 4, 0.5},
        {4, 4, nan, 4, 0.5}, {4, 4, 4, inf, 0.5}, {4, 4, 4, 4, nan},    {1e300, -1e300, 4, 4, 1.0},
    };
    for (const auto& c : cases) {
        Canvas canvas = GroundCanvas();
        canvas.BlitRotated(picture.View(), {0, 0, 4, 4}, c[0], c[1], c[2], c[3], c[4], false, 255, true);
        EXPECT_TRUE(AllGround(canvas)) << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4];
    }
}

// Copying puts a picture's colours down as they are, see-through ones included, and opaque.
TEST(RasterBlit, CopyIgnoresAlphaAndLeavesTheCanvasOpaque) {
    const std::vector<std::uint32_t> pixels = {0x00AABBCCu, 0x80112233u, 0xFF445566u, 0x01FEDCBAu};
    const Picture picture(2, 2, pixels);
    // Maps each drawn pixel back to its source by dividing by scale; the 2 in the index is the
    // picture's width. At scale 2, pixel (3, 2) gives 2 / 2 * 2 + 3 / 2 = 3, the last colour,
    // expected as 0xFFFEDCBA.
    auto check = [&](const Canvas& canvas, const char* how, int scale = 1) {
        SCOPED_TRACE(how);
        for (int y = 0; y < 2 * scale; ++y)
            for (int x = 0; x < 2 * scale; ++x)
                EXPECT_EQ(canvas.Pixel(x, y), pixels[y / scale * 2 + x / scale] | 0xFF000000u);
    };
    // The alpha argument must not count either when blend is off: 128 has to give the same pixels
    // as 255.
    for (int alpha : {255, 128}) {
        Canvas a = GroundCanvas();
        a.Blit(picture.View(), {0, 0, 2, 2}, 0, 0, alpha, false);
        check(a, "Blit");
        Canvas b = GroundCanvas();
        b.BlitScaled(picture.View(), {0, 0, 2, 2}, {0, 0, 4, 4}, alpha, false);
        check(b, "BlitScaled", 2);
        Canvas c = GroundCanvas();
        // BlitRotated takes the centre, not the corner: a 2x2 box around (1, 1) covers the same
        // pixels as the Blit at (0, 0).
        c.BlitRotated(picture.View(), {0, 0, 2, 2}, 1, 1, 2, 2, 0.0, false, alpha, false);
        check(c, "BlitRotated");
    }
}

// One pixel drawn over one ground colour, with alpha in the top byte of each. The factor is a
// plain int because the table also passes values outside 0 to 255; a tolerance of 0 asks for the
// exact colour.
struct BlendCase {
    const char* name;
    std::uint32_t ground, pixel;
    int factor;
    std::uint32_t expected;
    int tolerance;
};

// The weight of the picture is its alpha times the factor over 255. For 128 and 128 that is about
// 64, so white over black gives 0x40 and black over white 255 - 64 = 0xBF. For 1 and 1 it is
// 1/255, which rounds to nothing.
const BlendCase kBlendCases[] = {
    {"factor 0 leaves the ground", 0xFF204060u, 0xFFFFFFFFu, 0, 0xFF204060u, 0},
    {"see-through leaves the ground", 0xFF204060u, 0x00FFFFFFu, 255, 0xFF204060u, 0},
    {"full alpha replaces exactly", 0xFF204060u, 0xFF9ABCDEu, 255, 0xFF9ABCDEu, 0},
    {"factor 128 over black: midpoint", 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u, 1},
    {"factor 128 over white: midpoint", 0xFFFFFFFFu, 0xFF000000u, 128, 0xFF7F7F7Fu, 1},
    {"picture alpha 128: midpoint", 0xFF000000u, 0x80FFFFFFu, 255, 0xFF808080u, 1},
    {"picture alpha 128 over white", 0xFFFFFFFFu, 0x80000000u, 255, 0xFF7F7F7Fu, 1},
    {"alphas multiply: a quarter", 0xFF000000u, 0x80FFFFFFu, 128, 0xFF404040u, 2},
    {"alphas multiply: a quarter down", 0xFFFFFFFFu, 0x80000000u, 128, 0xFFBFBFBFu, 2},
    {"faint by faint vanishes", 0xFF204060u, 0x01FFFFFFu, 1, 0xFF204060u, 0},
    {"factor above 255 counts as 255", 0xFF204060u, 0xFF9ABCDEu, 999, 0xFF9ABCDEu, 0},
    {"negative factor counts as 0", 0xFF204060u, 0xFF9ABCDEu, -5, 0xFF204060u, 0},
    {"mixed", 0xFF10E080u, 0xC0F02040u, 200, IdealBlend(0xFF10E080u, 0xC0F02040u, 200), 2},
    {"mixed 2", 0xFFFF0000u, 0x4000FF7Fu, 77, IdealBlend(0xFFFF0000u, 0x4000FF7Fu, 77), 2},
};

// The same arithmetic whichever way the picture is drawn, with a 1x1 picture blown up or not.
TEST(RasterBlit, BlendArithmetic) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        const Picture picture(1, 1, {c.pixel});
        Canvas a(2, 2), b(2, 2), r(2, 2);
        a.Clear(c.ground);
        b.Clear(c.ground);
        r.Clear(c.ground);
        a.Blit(picture.View(), {0, 0, 1, 1}, 0, 0, c.factor, true);
        b.BlitScaled(picture.View(), {0, 0, 1, 1}, {0, 0, 2, 2}, c.factor, true);
        r.BlitRotated(picture.View(), {0, 0, 1, 1}, 1.0, 1.0, 2, 2, 0.0, false, c.factor, true);
        // Only the plain Blit is held against the table. The other two must equal it exactly, so
        // the tolerance allows for rounding but not for a difference between the ways of drawing.
        EXPECT_TRUE(Near(a.Pixel(0, 0), c.expected, c.tolerance)) << "Blit";
        EXPECT_EQ(a.Pixel(1, 1), c.ground | 0xFF000000u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(b.Pixel(x, y), a.Pixel(0, 0)) << "BlitScaled";
                EXPECT_EQ(r.Pixel(x, y), a.Pixel(0, 0)) << "BlitRotated";
            }
    }
}

// A picture of shapes on a see-through ground with uneven margins, some pixels half see-through.
Picture MarginPicture(std::mt19937& random) {
    const int w = 7, h = 6;
    // Outside the margins the pixels are white with alpha 0, so one drawn by mistake without
    // regard to its alpha would show.
    std::vector<std::uint32_t> px(w * h, 0x00FFFFFFu);
    // Covers the edge cases of a span: an empty row (7, 7), a full one (0, 7), and one with only
    // the last pixel (6, 7).
    const int margins[h][2] = {{7, 7}, {2, 5}, {0, 7}, {3, 4}, {6, 7}, {1, 3}};  // [begin, end) per row
    for (int y = 0; y < h; ++y)
        for (int x = margins[y][0]; x < margins[y][1]; ++x) {
            // The random alpha may also be 0 or 255, so holes can occur inside a span too, not
            // only in the margins.
            const std::uint32_t alpha = (x + y) % 3 == 0 ? 0xFFu : random() % 256;
            px[y * w + x] = (alpha << 24) | (random() & 0xFFFFFFu);
        }
    return Picture(w, h, px);
}

TEST(RasterBlit, SkippingSpansChangesNothing) {
    std::mt19937 random(7);
    const Picture picture = MarginPicture(random);
    // Neither the spans nor the runs: every pixel of the rectangle through the blend.
    PixelView everyPixel = picture.View();
    everyPixel.rows = nullptr;
    everyPixel.runs = nullptr;
    everyPixel.firstRun = nullptr;
    // Keeps the row spans and drops only the runs, so skipping by spans is the one thing that sets
    // it apart from everyPixel.
    PixelView spansOnly = picture.View();
    spansOnly.runs = nullptr;
    spansOnly.firstRun = nullptr;
    // On an uneven ground, a pixel blended in the wrong place or from the wrong neighbour is far
    // less likely to go unnoticed than on a plain one.
    std::vector<std::uint32_t> noise(64);
    for (std::uint32_t& p : noise) p = 0xFF000000u | (random() & 0xFFFFFFu);
    Canvas ground(8, 8);
    ground.Blit(Picture(8, 8, noise).View(), {0, 0, 8, 8}, 0, 0, 255, false);
    // Below 255 even the solid pixels let the ground through, so they cannot simply be copied.
    for (int factor : {255, 200, 77}) {
        for (int x : {-3, 0, 1, 4}) {
            for (int y : {-2, 0, 3}) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << " at " << x << "," << y);
                Canvas spans = ground, whole = ground, single = ground;
                spans.Blit(spansOnly, {0, 0, 7, 6}, x, y, factor, true);
                whole.Blit(everyPixel, {0, 0, 7, 6}, x, y, factor, true);
                // Draws the picture as 42 blits of one pixel each. No canvas pixel is touched
                // twice, so nothing is blended twice and the result must match the single large
                // blit.
                for (int sy = 0; sy < 6; ++sy)
                    for (int sx = 0; sx < 7; ++sx)
                        single.Blit(everyPixel, {sx, sy, 1, 1}, x + sx, y + sy, factor, true);
                EXPECT_TRUE(SameCanvas(spans, whole));
                EXPECT_TRUE(SameCanvas(spans, single));

                // Stretched, a span must be turned into destination columns. The last row's span
                // [1, 3) of 7 columns, drawn 11 wide, covers columns 2 to 4: column 1 still reads
                // 21 / 22 = 0 and column 5 already reads 77 / 22 = 3.
                Canvas scaledSpans = ground, scaledWhole = ground;
                scaledSpans.BlitScaled(spansOnly, {0, 0, 7, 6}, {x, y, 11, 9}, factor, true);
                scaledWhole.BlitScaled(everyPixel, {0, 0, 7, 6}, {x, y, 11, 9}, factor, true);
                EXPECT_TRUE(SameCanvas(scaledSpans, scaledWhole));
            }
        }
    }
}

// A picture 4 wide and 2 high, turned a quarter clockwise on screen: 2 wide and 4 high, its top
// row now its right-hand column.
Picture QuarterTurned(const Picture& p) {
    const int w = p.Width(), h = p.Height();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
    // Width and height swap places: y runs over the source's columns and x over its rows from the
    // bottom up. For a 4x2 picture, output (1, 0) reads index (2 - 1 - 1) * 4 + 0 = 0, the top
    // left pixel.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) out[y * h + x] = p.Pixels()[(h - 1 - x) * w + y];
    return Picture(h, w, out);
}

TEST(RasterBlit, RotatedAtAngleZeroIsABlitAndAQuarterTurnIsClockwise) {
    const Picture picture = MarkedPicture(4, 2);
    const Picture turned = QuarterTurned(picture);
    // The picture's top left pixel ends at the top right.
    ASSERT_EQ(turned.Pixels()[1], Marked(0, 0));
    std::vector<std::uint32_t> mirroredPixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) mirroredPixels.push_back(Marked(3 - x, y));
    const Picture mirrored(4, 2, mirroredPixels);

    for (bool blend : {true, false}) {
        for (int x : kPositions) {
            for (int y : kPositions) {
                SCOPED_TRACE(testing::Message() << "at " << x << "," << y << " blend " << blend);
                Canvas blit = GroundCanvas(), rotated = GroundCanvas();
                blit.Blit(picture.View(), {0, 0, 4, 2}, x, y, 255, blend);
                // The centre of a 4x2 box whose corner is at (x, y).
                rotated.BlitRotated(picture.View(), {0, 0, 4, 2}, x + 2, y + 1, 4, 2, 0.0, false, 255, blend);
                EXPECT_TRUE(SameCanvas(blit, rotated)) << "angle 0";

                Canvas quarter = GroundCanvas(), expected = GroundCanvas();
                // The size stays 4x2, as before turning. Turned about (x + 2, y + 1), the box is 2
                // wide and 4 high, so its corner lies at (x + 2 - 1, y + 1 - 2), where the
                // expected Blit goes. M_PI / 2 is not exactly a quarter turn, but pixel centres
                // lie half a pixel from the source edges, far more than that error.
                quarter.BlitRotated(picture.View(), {0, 0, 4, 2}, x + 2, y + 1, 4, 2, M_PI / 2, false, 255, blend);
                expected.Blit(turned.View(), {0, 0, 2, 4}, x + 1, y - 1, 255, blend);
                EXPECT_TRUE(SameCanvas(quarter, expected)) << "quarter turn";

                Canvas flipped = GroundCanvas(), expectedFlip = GroundCanvas();
                // Mirroring swaps left and right within the box and leaves its centre alone, so
                // the expected picture goes to the same corner.
                flipped.BlitRotated(picture.View(), {0, 0, 4, 2}, x + 2, y + 1, 4, 2, 0.0, true, 255, blend);
                expectedFlip.Blit(mirrored.View(), {0, 0, 4, 2}, x, y, 255, blend);
                EXPECT_TRUE(SameCanvas(flipped, expectedFlip)) << "mirrored";
            }
        }
    }
}

// Part of the picture off its edge: drawn turned or not, only the part that exists shows, where
// it would have been.
TEST(RasterBlit, RotatedFromHangingOffThePictureMatchesBlit) {
    const Picture picture = MarkedPicture();
    for (const IntRect& from : kFroms) {
        if (from.w <= 0 || from.h <= 0) continue;
        for (int x : {-2, 0, 3, 6}) {
            SCOPED_TRACE(testing::Message() << "from {" << from.x << "," << from.y << "," << from.w << ","
                                            << from.h << "} at " << x);
            Canvas blit = GroundCanvas(), rotated = GroundCanvas();
            blit.Blit(picture.View(), from, x, 1, 255, true);
            // Divides by 2.0 because one `from` is 3 by 5: its centre is at x + 1.5 and 1 + 2.5,
            // and whole-number division would move the box by half a pixel. The centre is that of
            // all of `from`, including the part off the picture.
            rotated.BlitRotated(picture.View(), from, x + from.w / 2.0, 1 + from.h / 2.0, from.w, from.h, 0.0,
                                false, 255, true);
            EXPECT_TRUE(SameCanvas(blit, rotated));
        }
    }
}

}  // namespace
}  // namespace raster_test
