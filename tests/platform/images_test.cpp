// Images on the real renderer: tile order, shared decoding, the -1 and released-handle rules,
// blending and primitives.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/null/game_files.h"
#include "platform_fixture.h"

namespace {

using pelmark_test::HeadlessPlatform;

// A 3 x 2 sheet of 4x4 tiles, each a colour of its own.
constexpr std::array<std::uint32_t, 6> kTileColours = {0xFF0000, 0x00FF00, 0x0000FF,
                                                       0xFFFF00, 0x00FFFF, 0xFF00FF};

// Supplies the 12 x 8 sheet that these tests cut up or load whole, written as pic/tiles.bmp under
// dataDir. Colours read back from the screen can be matched to kTileColours by index, because each
// tile is one flat colour.
class Images : public HeadlessPlatform {
  protected:
    void PrepareData() override {
        std::vector<std::uint32_t> pixels(12 * 8);
        for (int y = 0; y < 8; ++y) {
            // Integer division turns a pixel into its tile: (5, 5) gives (5 / 4) * 3 + 5 / 4 = 4,
            // the middle tile of the lower row. The row stride here must stay 12, the width handed
            // to WriteBmp.
            for (int x = 0; x < 12; ++x) pixels[y * 12 + x] = kTileColours[(y / 4) * 3 + x / 4];
        }
        pelmark_test::WriteBmp(dataDir / "pic" / "tiles.bmp", 12, 8, pixels);
    }
};

TEST_F(Images, TilesAreNumberedRowByRowFromTheTopLeft) {
    platform::Handle tiles[6];
    ASSERT_EQ(platform::LoadTiles("pic/tiles.bmp", 6, 3, 2, 4, 4, tiles), 0);
    for (int i = 0; i < 6; ++i) {
        // Tiles stand 10 apart but are 4 wide, so columns 10 * i + 4 to 10 * i + 9 stay
        // background, and a tile drawn too wide shows up at the first of them.
        platform::DrawImage(10 * i, 0, tiles[i], false);
        int w = 0, h = 0;
        ASSERT_EQ(platform::GetImageSize(tiles[i], &w, &h), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 4);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Pixel(10 * i + 1, 1), kTileColours[i]) << "tile " << i;
        EXPECT_EQ(Pixel(10 * i + 3, 3), kTileColours[i]) << "tile " << i;
        EXPECT_EQ(Pixel(10 * i + 4, 1), 0u) << "tile " << i << " is 4 wide";
    }
}

TEST_F(Images, CutsThatDoNotFitFailWithEveryHandleMinusOne) {
    // Each entry breaks one condition against the 12 x 8 sheet: 7 tiles from a 3 x 2 grid of 6, 4
    // columns * 4 = 16 pixels across, 3 rows * 4 = 12 pixels down, a zero tile width, or a file
    // that does not exist.
    struct Cut {
        const char* file;
        int count, columns, rows, w, h;
    };
    const Cut cuts[] = {
        {"pic/tiles.bmp", 7, 3, 2, 4, 4},    // more tiles than the grid holds
        {"pic/tiles.bmp", 4, 4, 1, 4, 4},    // grid wider than the picture
        {"pic/tiles.bmp", 3, 1, 3, 4, 4},    // grid taller than the picture
        {"pic/tiles.bmp", 2, 2, 1, 0, 4},    // empty tiles
        {"pic/missing.bmp", 2, 2, 1, 4, 4},  // no such file
    };
    for (const Cut& c : cuts) {
        // Filled with a value that is neither -1 nor a result the test accepts, so finding -1
        // afterwards proves the failed call wrote every entry.
        std::vector<platform::Handle> out(static_cast<std::size_t>(c.count), 12345);
        EXPECT_EQ(platform::LoadTiles(c.file, c.count, c.columns, c.rows, c.w, c.h, out.data()), -1);
        for (platform::Handle h : out) EXPECT_EQ(h, -1);
    }
}

TEST_F(Images, FileNamesStayInsideTheDataDirectory) {
    EXPECT_NE(platform::LoadImage("pic/tiles.bmp"), -1);
    // This path and the absolute one below lead to the very file that has just loaded, so -1 here
    // means the form of the name was refused, not that the file was absent.
    EXPECT_EQ(platform::LoadImage("pic/../pic/tiles.bmp"), -1);
    EXPECT_EQ(platform::LoadImage((dataDir / "pic" / "tiles.bmp").c_str()), -1);
    EXPECT_EQ(platform::LoadImage(""), -1);
}

TEST_F(Images, InvalidZeroAndReleasedHandlesDoNothing) {
    const platform::Handle released = platform::LoadImage("pic/tiles.bmp");
    ASSERT_GT(released, 0);
    ASSERT_EQ(platform::ReleaseHandle(released), 0);
    // The freed slot is taken again: the old handle must not name the new image.
    const platform::Handle reused = platform::LoadImage("pic/tiles.bmp");
    ASSERT_GT(reused, 0);
    EXPECT_NE(reused, released);

    // Runs while the reused image is alive, so a stale handle that reached it would draw the first
    // tile's red at (1, 1) or succeed in one of the calls below.
    for (const platform::Handle h : {-1, 0, released, 0x7FFFFFFF}) {
        platform::DrawImage(0, 0, h, false);
        platform::DrawImageCentred(100, 100, 2.0, 0.5, h, true, false);
        EXPECT_EQ(Pixel(1, 1), 0u) << h;
        EXPECT_EQ(Pixel(100, 100), 0u) << h;
        int w = 7, hh = 7;
        EXPECT_EQ(platform::GetImageSize(h, &w, &hh), -1) << h;
        EXPECT_EQ(platform::ReleaseHandle(h), -1) << h;
        EXPECT_EQ(platform::MovieStatus(h), -1) << h;
        EXPECT_EQ(platform::PlayMovie(h), -1) << h;
        EXPECT_EQ(platform::PauseMovie(h), -1) << h;
    }
    // The handle is live here, so this -1 comes from the kind of image and not from a dead handle.
    EXPECT_EQ(platform::MovieStatus(reused), -1) << "a picture is not a movie";
    // Drawing still works after the loop, which shows that the refused releases did not take the
    // live image with them.
    platform::DrawImage(0, 0, reused, false);
    EXPECT_EQ(Pixel(1, 1), kTileColours[0]);
}

TEST_F(Images, OneFileLoadedTwiceIsReleasedPerHandle) {
    const platform::Handle a = platform::LoadImage("pic/tiles.bmp");
    const platform::Handle b = platform::LoadImage("pic/tiles.bmp");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_NE(a, b);
    EXPECT_EQ(platform::ReleaseHandle(a), 0);
    platform::DrawImage(0, 0, b, false);
    // Pixel (5, 5) of the whole sheet lies in tile 4, so this also shows that the complete picture
    // was drawn, not only its first tile.
    EXPECT_EQ(Pixel(5, 5), kTileColours[4]) << "the other handle still draws";

    platform::ReleaseAllImages();
    // The earlier draw left the sheet on the screen. Without clearing, the next check would read
    // those old pixels whether or not b still drew.
    platform::ClearScreen();
    platform::DrawImage(0, 0, b, false);
    EXPECT_EQ(Pixel(5, 5), 0u);
    EXPECT_EQ(platform::GetImageSize(b, nullptr, nullptr), -1);
}

TEST_F(Images, BlendFactorIsClampedToTheByteRange) {
    struct Case {
        platform::BlendMode mode;
        int factor;
        std::uint32_t expected;  // white box over black
    };
    // 300 must act as 255 and -40 as 0. The last case has factor 0 yet expects white, since
    // without blending the factor plays no part.
    const Case cases[] = {
        {platform::BlendMode::Alpha, 300, 0xFFFFFF}, {platform::BlendMode::Alpha, 255, 0xFFFFFF},
        {platform::BlendMode::Alpha, 0, 0x000000},   {platform::BlendMode::Alpha, -40, 0x000000},
        {platform::BlendMode::None, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // A white box from the case before would still show through a box drawn at factor 0, so
        // each case starts from black.
        platform::ClearScreen();
        platform::SetBlendMode(c.mode, c.factor);
        platform::DrawBox(0, 0, 10, 10, platform::MakeColour(255, 255, 255), true);
        EXPECT_EQ(Pixel(5, 5), c.expected) << c.factor;
    }
    platform::ClearScreen();
    platform::SetBlendMode(platform::BlendMode::Alpha, 128);
    platform::DrawBox(0, 0, 10, 10, platform::MakeColour(255, 255, 255), true);
    // White at 128 over black comes to about 128 in each component; the low byte is enough to
    // check, and the range of 126 to 130 leaves room for rounding.
    const std::uint32_t half = Pixel(5, 5) & 0xFF;
    EXPECT_GE(half, 126u);
    EXPECT_LE(half, 130u);
    // The mode holds for the draws that follow it, so it is put back rather than left at half
    // strength.
    platform::SetBlendMode(platform::BlendMode::None, 255);
}

TEST_F(Images, BoxCoversTheSameAreaWhicheverCornersComeFirst) {
    const platform::Colour red = platform::MakeColour(255, 0, 0);
    // Both diagonals, each drawn from either end. All four must fill columns 20 to 39 and rows 30
    // to 49.
    const std::array<std::array<int, 4>, 4> orders = {
        {{20, 30, 40, 50}, {40, 50, 20, 30}, {40, 30, 20, 50}, {20, 50, 40, 30}}};
    for (const auto& o : orders) {
        platform::ClearScreen();
        platform::DrawBox(o[0], o[1], o[2], o[3], red, true);
        EXPECT_EQ(Pixel(20, 30), 0xFF0000u);
        EXPECT_EQ(Pixel(39, 49), 0xFF0000u);
        EXPECT_EQ(Pixel(40, 49), 0u) << "right edge is exclusive";
        EXPECT_EQ(Pixel(39, 50), 0u) << "bottom edge is exclusive";
        EXPECT_EQ(Pixel(19, 30), 0u);
    }
}

TEST_F(Images, CircleAndTriangleAreFilled) {
    platform::DrawCircle(100, 100, 20, platform::MakeColour(0, 0, 255), true);
    EXPECT_EQ(Pixel(100, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(119, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(100, 81), 0x0000FFu);
    // 16 across and 16 down gives 256 + 256 = 512, more than the squared radius of 400, while the
    // points checked above lie at most 19 from the centre.
    EXPECT_EQ(Pixel(116, 116), 0u) << "outside the circle, inside its box";
    platform::DrawTriangle(200, 200, 300, 200, 200, 300, platform::MakeColour(0, 255, 0), true);
    EXPECT_EQ(Pixel(220, 220), 0x00FF00u);
    // The long side runs along x + y = 500: 220 + 220 = 440 is inside, 290 + 290 = 580 is beyond
    // it though still within the triangle's bounding box.
    EXPECT_EQ(Pixel(290, 290), 0u);
}

TEST_F(Images, ColoursAreClampedComponents) {
    EXPECT_EQ(platform::MakeColour(255, 128, 0), 0xFFFF8000u);
    // Components are limited one by one, 300 to FF and -5 to 00, then packed as red, green, blue
    // below a top byte of FF. An unclamped value would spill into its neighbours.
    EXPECT_EQ(platform::MakeColour(300, -5, 10), 0xFFFF000Au);
}

}  // namespace

namespace {

class MovieImages : public HeadlessPlatform {
  protected:
    void PrepareData() override {
        // This overload of copy_file throws when the source is absent, so the test assets must
        // include the movie.
        std::filesystem::copy_file(std::filesystem::path(PELMARK_TEST_ASSETS) / "pic" / "movie1.gif",
                                   dataDir / "pic" / "movie1.gif");
    }
};

TEST_F(MovieImages, AGifLoadsAsAMovieImageThatPlaysPausesAndIsReleasedWithTheImages) {
    const platform::Handle movie = platform::LoadImage("pic/movie1.gif");
    ASSERT_GT(movie, 0);
    int w = 0, h = 0;
    EXPECT_EQ(platform::GetImageSize(movie, &w, &h), 0);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(platform::MovieStatus(movie), 0) << "not started";
    EXPECT_EQ(platform::PlayMovie(movie), 0);
    EXPECT_EQ(platform::MovieStatus(movie), 1);
    platform::Present();
    platform::DrawImage(0, 0, movie, false);
    EXPECT_EQ(platform::PauseMovie(movie), 0);
    // A paused movie reports 0 just like one never started; -1 is kept for handles that name no
    // movie, as after the release below.
    EXPECT_EQ(platform::MovieStatus(movie), 0);

    platform::ReleaseAllImages();
    EXPECT_EQ(platform::MovieStatus(movie), -1);
    EXPECT_EQ(platform::PlayMovie(movie), -1);
}

// The page brings some of the game's files after it has begun. A movie whose file is still on its
// way loads without waiting; it is opened, and only then waited for, where it is first played, drawn
// or measured. A file that comes damaged leaves no image, as one that is damaged at its loading.
class MovieOnItsWay : public HeadlessPlatform {
  protected:
    void TearDown() override {
        // The hooks hold this fixture's address, so they are replaced before the fixture goes
        // away.
        platform::null::SetGameFiles({}, {});
        HeadlessPlatform::TearDown();
    }
    // Load pic/movie1.gif while it is on its way; on the third wait for it, `arrive` puts it there.
    platform::Handle LoadWhileOnItsWay(const std::function<void()>& arrive) {
        // Reset on each call, because one test may load the movie several times and counts the
        // waits afresh each time.
        here = false;
        waits = 0;
        platform::null::SetGameFiles(
            [this](const char* file) { return here || std::string(file) != "pic/movie1.gif"; },
            [this, arrive] {
                if (++waits == 3) {
                    // The file is put in place before it is reported as here, so whoever sees it
                    // reported can open it at once.
                    arrive();
                    here = true;
                }
            });
        return platform::LoadImage("pic/movie1.gif");
    }
    void Arrive() const {
        std::filesystem::copy_file(std::filesystem::path(PELMARK_TEST_ASSETS) / "pic" / "movie1.gif",
                                   dataDir / "pic" / "movie1.gif",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bool here = false;
    int waits = 0;
};

TEST_F(MovieOnItsWay, IsOpenedAndWaitedForWhereItIsFirstUsed) {
    const struct {
        const char* use;
        std::function<void(platform::Handle)> first;
    } cases[] = {
        {"played", [](platform::Handle h) { EXPECT_EQ(platform::PlayMovie(h), 0); }},
        {"paused", [](platform::Handle h) { EXPECT_EQ(platform::PauseMovie(h), 0); }},
        {"asked its status", [](platform::Handle h) { EXPECT_EQ(platform::MovieStatus(h), 0); }},
        {"drawn", [](platform::Handle h) { platform::DrawImage(0, 0, h, false); }},
        {"drawn at its centre",
         [](platform::Handle h) { platform::DrawImageCentred(240, 320, 1.0, 0.0, h, false, false); }},
        {"measured",
         [](platform::Handle h) {
             int w = 0, hh = 0;
             EXPECT_EQ(platform::GetImageSize(h, &w, &hh), 0);
             EXPECT_EQ(w, 480);
             EXPECT_EQ(hh, 640);
         }},
    };
    // Every case loads the movie anew, so the use under test really is the first one and has to do
    // the opening itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        const platform::Handle movie = LoadWhileOnItsWay([this] { Arrive(); });
        ASSERT_GT(movie, 0) << "a movie on its way loads";
        EXPECT_EQ(waits, 0) << "loading it waits for nothing";
        c.first(movie);
        // The first two waits change nothing and the third brings the file, so a count of 3 shows
        // that the use kept waiting until the file was there, and no longer.
        EXPECT_EQ(waits, 3) << "its first use waited until it came";
        EXPECT_EQ(platform::PlayMovie(movie), 0);
        EXPECT_EQ(platform::MovieStatus(movie), 1);
        EXPECT_EQ(waits, 3) << "opened once";
        platform::ReleaseAllImages();
        // Takes the file away again so that the next case also begins without it on disk.
        std::filesystem::remove(dataDir / "pic" / "movie1.gif");
    }
}

TEST_F(MovieOnItsWay, ThatComesDamagedIsNoImage) {
    const platform::Handle movie = LoadWhileOnItsWay([this] {
        // The text begins with a GIF signature but has no picture data after it. The temporary
        // stream closes at the end of the statement, so the bytes are on disk before the file is
        // reported as here.
        std::ofstream(dataDir / "pic" / "movie1.gif", std::ios::binary) << "GIF89a but nothing more";
    });
    // Loading cannot know of the damage yet and still gives a valid handle; the failure appears at
    // the first use, and from then on the handle answers -1 like a released one.
    ASSERT_GT(movie, 0);
    EXPECT_EQ(platform::PlayMovie(movie), -1);
    EXPECT_EQ(waits, 3);
    int w = 7, h = 7;
    EXPECT_EQ(platform::GetImageSize(movie, &w, &h), -1);
    EXPECT_EQ(platform::MovieStatus(movie), -1);
    platform::DrawImage(0, 0, movie, false);
    EXPECT_EQ(waits, 3) << "not waited for again";
}

}  // namespace
