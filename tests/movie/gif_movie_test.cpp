// GIF movies: timing by the file's own delays against the 1/60 s frame clock, pause and replay,
// how frames are laid over each other, and damaged files.
#include "platform/movie/gif_movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "movie/gif_writer.h"
#include "platform/movie/gif_frames.h"

using giftest::Argb;
using giftest::Solid;
using platform::movie::GifFrames;
using platform::movie::GifMovie;

namespace {

class GifMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pelmark-movie-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Three solid 4x3 frames: red for 10/100 s, green for 20/100 s, blue with no delay (1/10 s).
    std::string ThreeFrames() {
        const std::string path = Path("three.gif");
        EXPECT_TRUE(
            giftest::WriteGif(path, 4, 3, {Solid(4, 3, 1, 10), Solid(4, 3, 2, 20), Solid(4, 3, 3, 0)}));
        return path;
    }

    std::filesystem::path dir_;
};

// The picture's first pixel after each of `ticks` presented frames.
std::vector<std::uint32_t> Present(GifMovie& movie, int ticks) {
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < ticks; ++i) {
        movie.Tick();
        seen.push_back(movie.Pixels()[0]);
    }
    return seen;
}

TEST_F(GifMovieTest, FramesChangeWhenTheirDelaysHaveRunOut) {
    auto movie = GifMovie::Open(ThreeFrames());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->Width(), 4);
    EXPECT_EQ(movie->Height(), 3);
    EXPECT_EQ(movie->Pixels()[0], Argb(1)) << "the first frame shows before any play";
    EXPECT_EQ(movie->Status(), 0);
    Present(*movie, 30);
    EXPECT_EQ(movie->Pixels()[0], Argb(1)) << "ticks while not playing do not move the movie";

    movie->Play();
    EXPECT_EQ(movie->Status(), 1);
    const auto seen = Present(*movie, 24);
    // 10/100 s = 6 presented frames, 20/100 s = 12, the missing delay 10/100 s = 6.
    for (int i = 0; i < 24; ++i) {
        const int tick = i + 1;
        const std::uint32_t expect = tick < 6 ? Argb(1) : tick < 18 ? Argb(2) : Argb(3);
        EXPECT_EQ(seen[i], expect) << "after tick " << tick;
    }
    EXPECT_EQ(movie->Status(), 0) << "ended after the last frame's time";
}

TEST_F(GifMovieTest, EndedMovieKeepsItsLastPictureAndStartsOverWhenPlayedAgain) {
    auto movie = GifMovie::Open(ThreeFrames());
    ASSERT_TRUE(movie);
    movie->Play();
    Present(*movie, 23);
    EXPECT_EQ(movie->Status(), 1);
    Present(*movie, 1);
    EXPECT_EQ(movie->Status(), 0);
    const std::uint64_t version = movie->PictureVersion();
    Present(*movie, 10);
    EXPECT_EQ(movie->Pixels()[0], Argb(3));
    EXPECT_EQ(movie->PictureVersion(), version) << "nothing new to upload";

    movie->Play();
    EXPECT_EQ(movie->Status(), 1);
    EXPECT_EQ(movie->Pixels()[0], Argb(1)) << "from the first frame";
    EXPECT_NE(movie->PictureVersion(), version);
    const auto seen = Present(*movie, 6);
    EXPECT_EQ(seen[4], Argb(1));
    EXPECT_EQ(seen[5], Argb(2));
}

TEST_F(GifMovieTest, PauseHoldsThePositionAndPlayResumesIt) {
    auto movie = GifMovie::Open(ThreeFrames());
    ASSERT_TRUE(movie);
    movie->Play();
    Present(*movie, 8);  // 2 ticks into green
    movie->Pause();
    EXPECT_EQ(movie->Status(), 0);
    Present(*movie, 100);
    EXPECT_EQ(movie->Pixels()[0], Argb(2));
    movie->Play();
    const auto seen = Present(*movie, 10);
    EXPECT_EQ(seen[8], Argb(2));
    EXPECT_EQ(seen[9], Argb(3)) << "green's 12 ticks end 10 ticks after resuming";
}

TEST_F(GifMovieTest, TransparencyAndDisposalComposeLikeBrowsers) {
    // 3x1 screen. Frame 1 paints all red. Frame 2 covers x=1..2 with [transparent, blue] and asks to
    // be restored to the background. Frame 3 paints x=0 green and asks to be restored to what was
    // before it. Frame 4 paints x=2 white over whatever is left.
    giftest::Frame red = Solid(3, 1, 1, 10);
    giftest::Frame hole = Solid(2, 1, 3, 10);
    hole.left = 1;
    hole.indices = {7, 3};
    hole.transparent = 7;
    hole.disposal = DISPOSE_BACKGROUND;
    giftest::Frame green = Solid(1, 1, 2, 10);
    green.disposal = DISPOSE_PREVIOUS;
    giftest::Frame white = Solid(1, 1, 4, 10);
    white.left = 2;
    const std::string path = Path("layers.gif");
    ASSERT_TRUE(giftest::WriteGif(path, 3, 1, {red, hole, green, white}));

    auto movie = GifMovie::Open(path);
    ASSERT_TRUE(movie);
    auto picture = [&] { return std::vector<std::uint32_t>(movie->Pixels(), movie->Pixels() + 3); };
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(picture(), (V{Argb(1), Argb(1), Argb(1)}));
    movie->Play();
    Present(*movie, 6);
    EXPECT_EQ(picture(), (V{Argb(1), Argb(1), Argb(3)})) << "a transparent pixel shows what lies below";
    Present(*movie, 6);
    EXPECT_EQ(picture(), (V{Argb(2), 0u, 0u})) << "restored to the background: transparent";
    Present(*movie, 6);
    EXPECT_EQ(picture(), (V{Argb(1), 0u, Argb(4)})) << "restored to the picture before frame 3";
}

TEST_F(GifMovieTest, TransparentPixelsOfTheFirstFrameHaveAlphaZero) {
    giftest::Frame f = Solid(2, 2, 1, 10);
    f.indices = {5, 1, 1, 5};
    f.transparent = 5;
    const std::string path = Path("alpha.gif");
    ASSERT_TRUE(giftest::WriteGif(path, 2, 2, {f}));
    auto movie = GifMovie::Open(path);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->Pixels()[0] >> 24, 0u);
    EXPECT_EQ(movie->Pixels()[1], Argb(1));
    EXPECT_EQ(movie->Pixels()[3] >> 24, 0u);
}

TEST_F(GifMovieTest, InterlacedAndOffsetFramesLandOnTheirRows) {
    giftest::Frame f;
    f.width = 1;
    f.height = 11;
    f.interlace = true;
    for (int r = 0; r < 11; ++r) f.indices.push_back(static_cast<std::uint8_t>(r % 5));
    giftest::Frame overhang = Solid(4, 4, 3, 10);  // reaches past the screen's edge: clipped
    overhang.left = 1;
    overhang.top = 9;
    const std::string path = Path("interlaced.gif");
    ASSERT_TRUE(giftest::WriteGif(path, 2, 11, {f, overhang}));
    auto movie = GifMovie::Open(path);
    ASSERT_TRUE(movie);
    for (int r = 0; r < 11; ++r) EXPECT_EQ(movie->Pixels()[r * 2], Argb(r % 5)) << "row " << r;
    movie->Play();
    Present(*movie, 6);
    EXPECT_EQ(movie->Pixels()[9 * 2 + 1], Argb(3));
    EXPECT_EQ(movie->Pixels()[10 * 2 + 1], Argb(3));
    EXPECT_EQ(movie->Pixels()[10 * 2], Argb(0)) << "left column untouched";
}

TEST_F(GifMovieTest, DamagedFilesFailOrStopAtTheLastGoodFrame) {
    const std::string good = ThreeFrames();
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});

    // Cut inside the third frame's data: the first two play, then the movie ends on the second.
    const std::string cut = Path("cut.gif");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 6);
    auto movie = GifMovie::Open(cut);
    ASSERT_TRUE(movie);
    movie->Play();
    Present(*movie, 60);
    EXPECT_EQ(movie->Status(), 0);
    EXPECT_EQ(movie->Pixels()[0], Argb(2));
    movie->Play();
    EXPECT_EQ(movie->Pixels()[0], Argb(1)) << "and it can start over";

    // A frame of far more pixels than a movie may have is damage too (it would take seconds to
    // decode, at every loop): the movie ends on the frame before it.
    const std::string oversized = Path("oversized.gif");
    ASSERT_TRUE(giftest::WriteGif(oversized, 4, 3, {Solid(4, 3, 1, 10), Solid(2048, 1024, 2, 10)}));
    movie = GifMovie::Open(oversized);
    ASSERT_TRUE(movie);
    movie->Play();
    Present(*movie, 60);
    EXPECT_EQ(movie->Status(), 0);
    EXPECT_EQ(movie->Pixels()[0], Argb(1));

    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"header only", bytes.substr(0, 6)},
        {"cut in the first frame", bytes.substr(0, 40)},
        {"not a gif", "PNG and so on, whatever this is"},
        {"huge screen", std::string("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13)},
    };
    for (const Case& c : cases) {
        const std::string path = Path("bad.gif");
        std::ofstream(path, std::ios::binary) << c.data;
        EXPECT_FALSE(GifMovie::Open(path)) << c.name;
    }
    EXPECT_FALSE(GifMovie::Open(Path("missing.gif")));

    // Random damage anywhere must never crash: each either fails to open or plays (a damaged delay
    // may well make it play for minutes).
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes;
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        if (round % 3 == 0) damaged.resize(random() % damaged.size());
        const std::string path = Path("random.gif");
        std::ofstream(path, std::ios::binary) << damaged;
        if (auto m = GifMovie::Open(path)) {
            m->Play();
            Present(*m, 200);
            m->Play();
            Present(*m, 5);
        }
    }
}

// The page decodes a movie's next picture a few rows at a time in the gaps between frames: however
// the rows are cut up (and whoever finishes the frame), every picture, delay and changed area is the
// one a whole-frame decode gives, over interlaced, offset, transparent and disposed frames, up to a
// cut in the last frame's data and through a play-over.
TEST_F(GifMovieTest, FramesReadInPiecesAreTheFramesReadWhole) {
    giftest::Frame first = Solid(3, 9, 1, 10);
    giftest::Frame interlaced;
    interlaced.width = 2;
    interlaced.height = 9;
    interlaced.left = 1;
    interlaced.interlace = true;
    interlaced.transparent = 4;
    interlaced.disposal = DISPOSE_BACKGROUND;
    for (int r = 0; r < 18; ++r) interlaced.indices.push_back(static_cast<std::uint8_t>(r % 5));
    giftest::Frame kept = Solid(2, 5, 2, 0);
    kept.top = 6;  // hangs off the bottom
    kept.disposal = DISPOSE_PREVIOUS;
    const giftest::Frame last = Solid(3, 9, 3, 20);
    const std::string path = Path("pieces.gif");
    ASSERT_TRUE(giftest::WriteGif(path, 3, 9, {first, interlaced, kept, last}));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string cut = Path("pieces-cut.gif");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 6);

    const std::atomic<bool> never{false};
    struct Seen {
        std::vector<std::uint32_t> picture;
        int delay;
        int x, y, w, h;
        bool operator==(const Seen&) const = default;
    };
    // Every picture of the file, each frame read `rows` rows a call (0: Next, whole), the last
    // `finishWhole` frames' remaining rows by Next after their first piece.
    auto play = [&](const std::string& file, int rows, bool finishWhole) {
        GifFrames frames;
        EXPECT_TRUE(frames.Open(file));
        std::vector<Seen> seen;
        // Every frame to the end, twice: the second time after a play-over.
        bool restart = false;
        int ends = 0;
        for (int n = 0; n < 20 && ends < 2; ++n) {
            GifFrames::Decoded d;
            if (rows == 0) {
                d = restart ? frames.Restart(never) : frames.Next(never);
            } else {
                auto step = [&] {
                    return restart ? frames.StepRestart(rows, never) : frames.Step(rows, never);
                };
                std::optional<GifFrames::Decoded> piece = step();
                while (!piece)
                    piece = finishWhole ? (restart ? frames.Restart(never) : frames.Next(never)) : step();
                d = *piece;
            }
            if (!d.ok) {
                ++ends;
                restart = true;
                continue;
            }
            restart = false;
            frames.Swap(d);
            seen.push_back({std::vector<std::uint32_t>(frames.Shown(), frames.Shown() + 27), d.delay,
                            d.changed.x, d.changed.y, d.changed.w, d.changed.h});
        }
        return seen;
    };
    for (const std::string& file : {path, cut}) {
        const std::vector<Seen> whole = play(file, 0, false);
        EXPECT_EQ(whole.size(), file == path ? 4u + 4u : 3u + 3u);
        for (int rows : {1, 2, 4, 100}) {
            EXPECT_EQ(play(file, rows, false), whole) << file << ", " << rows << " rows a piece";
            EXPECT_EQ(play(file, rows, true), whole) << file << ", " << rows << " rows, then the rest whole";
        }
    }
}

}  // namespace
