// A movie of only its frames' timing (a run of only what the rules read) plays, pauses, ends and
// starts over at the very frames the decoded movie of the same file does, for the game's own movies
// and for small files with every kind of delay; it opens exactly when the decoded one opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "platform/movie/gif_movie.h"

namespace {

using platform::movie::GifMovie;

// Plays both for `ticks` presented frames, pausing and playing again now and then (as the play
// scene does around a clear) and playing again whenever the movie has ended (as it does for its
// background): their status and whether their picture changed agree at every frame.
void ExpectSameTiming(const std::string& path, int ticks) {
    std::unique_ptr<GifMovie> decoded = GifMovie::Open(path, GifMovie::Decoding::OnGameThread);
    std::unique_ptr<GifMovie> timed = GifMovie::OpenTimed(platform::movie::ReadGifTiming(path));
    ASSERT_EQ(decoded == nullptr, timed == nullptr) << path;
    if (!decoded) return;
    EXPECT_EQ(decoded->Width(), timed->Width());
    EXPECT_EQ(decoded->Height(), timed->Height());
    std::uint64_t decodedVersion = decoded->PictureVersion(), timedVersion = timed->PictureVersion();
    for (int t = 0; t < ticks; ++t) {
        if (t % 97 == 50) {
            decoded->Pause();
            timed->Pause();
        }
        if (t % 97 == 60 || decoded->Status() == 0) {
            decoded->Play();
            timed->Play();
        }
        decoded->Tick();
        timed->Tick();
        ASSERT_EQ(decoded->Status(), timed->Status()) << path << " at frame " << t;
        const bool decodedChanged = decoded->PictureVersion() != decodedVersion;
        const bool timedChanged = timed->PictureVersion() != timedVersion;
        ASSERT_EQ(decodedChanged, timedChanged) << path << " at frame " << t;
        decodedVersion = decoded->PictureVersion();
        timedVersion = timed->PictureVersion();
    }
}

TEST(GifTiming, TheGamesOwnMoviesKeepTheirTiming) {
    for (const char* name : {"movie1.gif", "movie2.gif"}) {
        ExpectSameTiming(std::string(PELMARK_TEST_ASSETS) + "/pic/" + name, 3000);
    }
}

TEST(GifTiming, EveryKindOfDelayKeepsItsTiming) {
    // The process's own names: the suite runs in several builds at once (CI's steps side by side).
    const std::string dir = ::testing::TempDir() + "pelmark-gif-timing-" + std::to_string(::getpid()) + "-";
    const struct {
        const char* name;
        std::vector<int> delays;  // -1: no control block
    } cases[] = {
        {"one frame", {7}},
        {"no delay given", {0, -1, 3}},
        {"long and short", {150, 1, 1, 2, 33}},
        {"many", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<giftest::Frame> frames;
        for (std::size_t i = 0; i < c.delays.size(); ++i)
            frames.push_back(giftest::Solid(4, 3, static_cast<std::uint8_t>(i % 5), c.delays[i]));
        const std::string path = dir + "timing.gif";
        ASSERT_TRUE(giftest::WriteGif(path, 4, 3, frames));
        ExpectSameTiming(path, 600);
    }
    // Not a movie: neither opens.
    const std::string junk = dir + "junk.gif";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("GIF89a but nothing more", f);
    std::fclose(f);
    ExpectSameTiming(junk, 10);
    ExpectSameTiming(dir + "missing.gif", 10);
}

}  // namespace
