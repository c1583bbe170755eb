// Solid shapes: rectangles, triangles (the pixels whose centres lie inside) and lines.
#include <algorithm>
#include <array>
#include <random>

#include "raster_test_util.h"

namespace raster_test {
namespace {

// Differs from the ground and is drawn opaque in the coverage tests, so comparing a pixel with it
// tells whether the pixel was covered.
constexpr std::uint32_t kInk = 0xFFF0A050u;

TEST(RasterShapes, FillRectCoversItsHalfOpenAreaClippedOnEverySide) {
    // {-5, -5, 5, 20} ends exactly at column 0 and {8, 0, 3, 3} starts just past the last column,
    // so neither may touch the canvas. The rectangle 200000 wide has to be clipped to the whole of
    // row 4.
    const IntRect rects[] = {
        {2, 3, 3, 2},       {-2, 1, 4, 3},    {6, 1, 5, 3},      {1, -3, 3, 5},       {1, 6, 3, 9},
        {-5, -5, 20, 20},   {-5, -5, 5, 20},  {8, 0, 3, 3},      {0, 8, 3, 3},        {2, 2, 0, 3},
        {2, 2, 3, 0},       {2, 2, -3, 3},    {-100000, 4, 200000, 1},
    };
    for (const IntRect& r : rects) {
        SCOPED_TRACE(testing::Message() << "{" << r.x << "," << r.y << "," << r.w << "," << r.h << "}");
        Canvas canvas = GroundCanvas();
        canvas.FillRect(r, kInk, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // A zero or negative size needs no case of its own: with x = 2 and w = -3 a pixel
                // would have to be at least 2 and below -1.
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                ASSERT_EQ(canvas.Pixel(x, y), inside ? kInk : kGround) << x << "," << y;
            }
    }
}

TEST(RasterShapes, FillRectAlpha) {
    struct Case {
        std::uint32_t ground, colour;
        int alpha;
        std::uint32_t expected;
        int tolerance;
    };
    // In the last case the weight is 77 / 255, about 0.30, so red goes from 16 towards 240 and
    // ends near 84.
    const Case cases[] = {
        {0xFF204060u, 0xFFFFFFFFu, 0, 0xFF204060u, 0},
        {0xFF204060u, 0xFF9ABCDEu, 255, 0xFF9ABCDEu, 0},
        {0xFF204060u, 0x009ABCDEu, 255, 0xFF9ABCDEu, 0},  // the colour's own alpha plays no part
        {0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u, 1},
        {0xFFFFFFFFu, 0xFF000000u, 128, 0xFF7F7F7Fu, 1},
        {0xFF10E080u, 0xFFF02040u, 77, IdealBlend(0xFF10E080u, 0xFFF02040u, 77), 2},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4);
        canvas.Clear(c.ground);
        canvas.FillRect({1, 1, 2, 2}, c.colour, c.alpha);
        // The rectangle covers columns and rows 1 and 2, so (1, 2) lies inside it, and the two
        // corners checked below lie just outside.
        EXPECT_TRUE(Near(canvas.Pixel(1, 2), c.expected, c.tolerance)) << "alpha " << c.alpha;
        EXPECT_EQ(canvas.Pixel(0, 0), c.ground);
        EXPECT_EQ(canvas.Pixel(3, 3), c.ground);
    }
}

using Triangle = std::array<int, 6>;

// Twice the signed area of (a, b, p), with p a pixel centre: coordinates doubled to stay whole.
long long Side(long long ax, long long ay, long long bx, long long by, long long px2, long long py2) {
    // The corners are doubled here, but the point arrives already doubled. Only the sign of the
    // result matters to the caller, so the scale is of no concern.
    return (2 * bx - 2 * ax) * (py2 - 2 * ay) - (2 * by - 2 * ay) * (px2 - 2 * ax);
}

// -1 outside, 1 strictly inside, 0 on an edge (where the tie rule decides).
int CentreInside(const Triangle& t, int x, int y) {
    // The centre (x + 0.5, y + 0.5), doubled, is a pair of odd whole numbers, so the edge test is
    // exact.
    const long long px = 2 * x + 1, py = 2 * y + 1;
    const long long s1 = Side(t[0], t[1], t[2], t[3], px, py), s2 = Side(t[2], t[3], t[4], t[5], px, py),
                    s3 = Side(t[4], t[5], t[0], t[1], px, py);
    // Either all positive or all negative, since the sign depends on whether the corners run
    // clockwise or not.
    if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0)) return 1;
    if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return 0;
    return -1;
}

Canvas Filled(const Triangle& t, int w = 8, int h = 8) {
    Canvas canvas = GroundCanvas(w, h);
    canvas.FillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], kInk, 255);
    return canvas;
}

TEST(RasterShapes, TrianglesCoverCentresInsideInAnyVertexOrder) {
    std::mt19937 random(11);
    // Reaches past the 8x8 canvas on every side, so many triangles are cut by it. The standard
    // does not fix how this distribution uses the generator, so the triangles may differ between
    // standard libraries.
    std::uniform_int_distribution<int> coordinate(-6, 14);
    std::vector<Triangle> triangles = {
        {1, 1, 6, 1, 1, 6},  {0, 0, 8, 0, 0, 8}, {-20, -20, 30, 3, 3, 30}, {-100000, 2, 100000, 2, 4, 5},
        {3, -5, 3, 12, 9, 4}, {0, 0, 1, 7, 2, 0},
    };
    for (int i = 0; i < 300; ++i) {
        Triangle t;
        for (int& v : t) v = coordinate(random);
        triangles.push_back(t);
    }
    for (const Triangle& t : triangles) {
        SCOPED_TRACE(testing::Message() << t[0] << "," << t[1] << " " << t[2] << "," << t[3] << " " << t[4] << ","
                                        << t[5]);
        const Canvas first = Filled(t);
        // Leaves the triangle with corners at -100000 and 100000 out of the pixel check; it still
        // goes through the vertex orders below.
        if (std::abs(t[0]) < 1000 && std::abs(t[2]) < 1000) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // A result of 0 is left unchecked, because this test does not lay down which
                    // side owns a centre on an edge. The shared-edge test below shows that exactly
                    // one side does.
                    const int inside = CentreInside(t, x, y);
                    if (inside == 1) {
                        ASSERT_EQ(first.Pixel(x, y), kInk) << x << "," << y;
                    } else if (inside == -1) {
                        ASSERT_EQ(first.Pixel(x, y), kGround) << x << "," << y;
                    }
                }
        }
        const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& o : orders) {
            // Corner k is stored at 2k and 2k + 1, so both coordinates move together. The six
            // orders include both directions round the triangle, and the canvases must match on
            // edge centres too.
            const Triangle u = {t[2 * o[0]], t[2 * o[0] + 1], t[2 * o[1]], t[2 * o[1] + 1], t[2 * o[2]],
                                t[2 * o[2] + 1]};
            ASSERT_TRUE(SameCanvas(Filled(u), first)) << "order " << o[0] << o[1] << o[2];
        }
    }
}

// Triangles sharing an edge cover every pixel once: no gaps, no pixel blended twice.
TEST(RasterShapes, TrianglesSharingAnEdgeNeitherOverlapNorLeaveGaps) {
    const std::array<int, 2> corners[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    // From (4, 4) the shared edges run along the diagonals, straight through pixel centres such as
    // (0.5, 0.5), so the tie rule decides there.
    const std::array<int, 2> middles[] = {{3, 5}, {4, 4}, {5, 2}, {1, 7}};
    for (const auto& m : middles) {
        std::vector<int> count(64, 0);
        // Joins each side of the canvas to the middle point. The four triangles tile the whole
        // square, which is why a count of one is expected everywhere.
        for (int i = 0; i < 4; ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % 4];
            const Canvas one = Filled({a[0], a[1], b[0], b[1], m[0], m[1]});
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) count[y * 8 + x] += one.Pixel(x, y) == kInk;
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(count[y * 8 + x], 1) << "middle " << m[0] << "," << m[1] << " pixel " << x << "," << y;
    }
}

TEST(RasterShapes, DegenerateTrianglesDrawNothing) {
    // The corners of each lie on one line or coincide. {0, 0, 8, 8, 2, 2} runs through pixel
    // centres, so the tie rule must not give any of them to a triangle without area.
    const Triangle cases[] = {
        {3, 3, 3, 3, 3, 3},  {1, 1, 6, 1, 3, 1},  {2, 0, 2, 7, 2, 3},  {0, 0, 3, 7, 6, 14},
        {0, 0, 1, 3, 5, 15}, {7, 1, 1, 4, 5, 2},  {-50, -30, 50, 30, 0, 0}, {0, 0, 8, 8, 2, 2},
    };
    for (const Triangle& t : cases) {
        SCOPED_TRACE(testing::Message() << t[0] << "," << t[1] << " " << t[2] << "," << t[3] << " " << t[4] << ","
                                        << t[5]);
        EXPECT_TRUE(AllGround(Filled(t)));
    }
}

TEST(RasterShapes, LinesIncludeBothEndsAndStayNearTheTrueLine) {
    const int lines[][4] = {
        {1, 1, 6, 1}, {6, 1, 1, 1}, {2, 0, 2, 7}, {0, 0, 7, 7}, {7, 0, 0, 7}, {0, 2, 7, 5},
        {1, 7, 3, 0}, {4, 4, 4, 4}, {6, 6, 0, 3}, {5, 0, 4, 7},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]);
        Canvas canvas = GroundCanvas();
        canvas.DrawLine(l[0], l[1], l[2], l[3], kInk, 255);
        EXPECT_EQ(canvas.Pixel(l[0], l[1]), kInk);
        EXPECT_EQ(canvas.Pixel(l[2], l[3]), kInk);
        const int dx = l[2] - l[0], dy = l[3] - l[1];
        int drawn = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (canvas.Pixel(x, y) != kInk) continue;
                ++drawn;
                // Within half a pixel of the line along its major axis, and between the ends.
                const double cross = std::abs(static_cast<double>(dx) * (y - l[1]) - static_cast<double>(dy) * (x - l[0]));
                // Dividing `cross` by the longer side gives the distance along the other axis. For
                // the line from (0, 2) to (7, 5), pixel (3, 3) gives |7 * 1 - 3 * 3| = 2, within
                // 3.5, while (3, 4) gives 5 and would fail.
                EXPECT_LE(cross, 0.5 * std::max(std::abs(dx), std::abs(dy)) + 1e-9) << x << "," << y;
                // The distance above is to the endless line, so the ends need their own check. For
                // the single-point line `cross` is zero everywhere, and this is what holds the
                // pixel in place.
                EXPECT_TRUE(x >= std::min(l[0], l[2]) && x <= std::max(l[0], l[2]) && y >= std::min(l[1], l[3]) &&
                            y <= std::max(l[1], l[3]));
            }
        // One pixel for each step along the longer axis, both ends included: a line from (6, 6) to
        // (0, 3) has 6 + 1 = 7.
        EXPECT_EQ(drawn, std::max(std::abs(dx), std::abs(dy)) + 1);
    }
}

TEST(RasterShapes, LinesFarOffTheCanvasEndAndClip) {
    Canvas canvas = GroundCanvas();
    canvas.DrawLine(-300000, -5, 300000, -5, kInk, 255);
    // The differences are 100000 and 600000, whose product no longer fits in 32 bits, which
    // matters to any arithmetic that multiplies them.
    canvas.DrawLine(-300000, -300000, -200000, 300000, kInk, 255);
    canvas.DrawLine(200000, 9, 200000, 9, kInk, 255);
    canvas.DrawLine(2, 2, 5, 5, kInk, 0);  // alpha 0 draws nothing
    EXPECT_TRUE(AllGround(canvas));

    // Comes after the check for an untouched canvas, as these two lines do draw. Most of their
    // length lies off the canvas, yet the part on it must stay exactly on row 4 and column 6.
    canvas.DrawLine(-300000, 4, 300000, 4, kInk, 255);  // crosses the canvas: the whole row
    canvas.DrawLine(6, 300000, 6, -300000, kInk, 255);  // and the whole column
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.Pixel(x, y), x == 6 || y == 4 ? kInk : kGround) << x << "," << y;
}

}  // namespace
}  // namespace raster_test
