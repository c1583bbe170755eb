// Pictures decoded ahead on the movie's worker thread: tick by tick the same pixels, at the same
// ticks, as a plain decode of the whole file; and going away, pausing or hitting damage mid-decode
// stays safe.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "movie/gif_writer.h"
#include "platform/movie/gif_movie.h"

using platform::movie::GifMovie;
using Decoding = GifMovie::Decoding;
using Picture = std::vector<std::uint32_t>;

namespace {

struct RefFrame {
    Picture picture;
    int delay;  // 1/100 s
};

// Every picture of the file composed the way browsers do, from giflib's whole-file reader.
std::vector<RefFrame> ReferenceDecode(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    std::vector<RefFrame> out;
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK) {
        const int w = gif->SWidth, h = gif->SHeight;
        Picture canvas(static_cast<std::size_t>(w) * h, 0u), saved;
        int lastDisposal = DISPOSAL_UNSPECIFIED;
        GifImageDesc lastDesc{};
        auto onScreen = [&](const GifImageDesc& d, int x, int y) {
            return d.Left + x < w && d.Top + y < h;
        };
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            if (lastDisposal == DISPOSE_BACKGROUND) {
                for (int y = 0; y < lastDesc.Height; ++y)
                    for (int x = 0; x < lastDesc.Width; ++x)
                        if (onScreen(lastDesc, x, y)) canvas[(lastDesc.Top + y) * w + lastDesc.Left + x] = 0u;
            } else if (lastDisposal == DISPOSE_PREVIOUS) {
                canvas = saved;
            }
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    const int index = image.RasterBits[y * d.Width + x];
                    if (index == gcb.TransparentColor || !onScreen(d, x, y)) continue;
                    const GifColorType c = map->Colors[index];
                    canvas[(d.Top + y) * w + d.Left + x] = 0xFF000000u | c.Red << 16 | c.Green << 8 | c.Blue;
                }
            }
            out.push_back({canvas, gcb.DelayTime > 0 ? gcb.DelayTime : 10});
            lastDisposal = gcb.DisposalMode;
            lastDesc = d;
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

// Which picture shows, from the file's delays against the 1/60 s clock (in 1/6000 s).
struct Clock {
    std::vector<int> delays;
    int index = 0;
    long long time = 0, frameEnd = 0;
    bool playing = false, ended = false;

    void Play() {
        if (ended) *this = Clock(delays);
        playing = true;
    }
    void Tick() {
        if (!playing) return;
        time += 100;
        while (time >= frameEnd) {
            if (index + 1 == static_cast<int>(delays.size())) {
                playing = false;
                ended = true;
                return;
            }
            frameEnd += delays[++index] * 60;
        }
    }
    explicit Clock(std::vector<int> d) : delays(std::move(d)), frameEnd(delays[0] * 60) {}
};

Picture Shown(const GifMovie& movie) {
    return Picture(movie.Pixels(), movie.Pixels() + static_cast<std::size_t>(movie.Width()) * movie.Height());
}

// One step of a play script: 'p' Play, 's' Pause, 't' Tick.
struct Step {
    char action;
    int repeat;
};

// What a movie showed after every step: its picture, version and status.
struct Seen {
    std::vector<Picture> pictures;
    std::vector<std::uint64_t> versions;
    std::vector<int> status;
    bool operator==(const Seen&) const = default;
};

Seen Play(GifMovie& movie, const std::vector<Step>& script) {
    Seen seen;
    for (const Step& step : script) {
        for (int i = 0; i < step.repeat; ++i) {
            if (step.action == 'p') movie.Play();
            if (step.action == 's') movie.Pause();
            if (step.action == 't') movie.Tick();
            seen.pictures.push_back(Shown(movie));
            seen.versions.push_back(movie.PictureVersion());
            seen.status.push_back(movie.Status());
        }
    }
    return seen;
}

class GifAheadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pelmark-ahead-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // 24x16 screen, eight frames: noise, offset and clipped frames, transparency, every disposal mode, an
    // interlaced frame, and a run of 1/100 s frames that several go by in one presented frame.
    std::string Layered() {
        std::mt19937 random(99);
        auto noise = [&](int left, int top, int w, int h, int delay) {
            giftest::Frame f = giftest::Solid(w, h, 0, delay);
            f.left = left;
            f.top = top;
            for (auto& index : f.indices) index = static_cast<std::uint8_t>(random() % 8);
            return f;
        };
        std::vector<giftest::Frame> frames;
        frames.push_back(noise(0, 0, 24, 16, 7));
        frames.push_back(noise(3, 2, 10, 6, 4));
        frames.back().disposal = DISPOSE_BACKGROUND;
        frames.back().transparent = 5;
        frames.push_back(noise(8, 4, 12, 9, 1));
        frames.back().disposal = DISPOSE_PREVIOUS;
        frames.push_back(noise(0, 10, 30, 9, 1));  // past the right and bottom edges
        frames.back().transparent = 2;
        frames.push_back(noise(5, 1, 7, 13, 0));
        frames.back().interlace = true;
        frames.back().disposal = DISPOSE_PREVIOUS;
        frames.push_back(noise(1, 1, 4, 4, 3));
        frames.back().disposal = DISPOSE_BACKGROUND;
        frames.push_back(noise(20, 12, 4, 4, -1));  // no control block at all
        frames.push_back(noise(2, 3, 20, 10, 13));
        frames.back().transparent = 0;
        const std::string path = Path("layered.gif");
        EXPECT_TRUE(giftest::WriteGif(path, 24, 16, frames));
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(GifAheadTest, EveryTickShowsWhatAPlainDecodeOfTheWholeFileShows) {
    const std::string path = Layered();
    const std::vector<RefFrame> ref = ReferenceDecode(path);
    ASSERT_EQ(ref.size(), 8u);
    std::vector<int> delays;
    for (const RefFrame& f : ref) delays.push_back(f.delay);

    // Through to the end, over again, a pause across a picture change, and once more from an end.
    const std::vector<Step> script = {{'t', 3},  {'p', 1}, {'t', 60}, {'p', 1}, {'t', 5}, {'s', 1},
                                      {'t', 20}, {'p', 1}, {'t', 40}, {'p', 2}, {'t', 50}};
    // Opened from its file, or from the file read ahead up to its first picture (the spare picture
    // set aside then comes back on whichever thread decodes next).
    struct Way {
        const char* name;
        Decoding decoding;
        bool readAhead;
    };
    for (const Way& way : {Way{"ahead", Decoding::Ahead, false}, Way{"on the game thread", Decoding::OnGameThread, false},
                           Way{"read ahead, then ahead", Decoding::Ahead, true},
                           Way{"read ahead, then on the game thread", Decoding::OnGameThread, true}}) {
        SCOPED_TRACE(way.name);
        auto movie = way.readAhead ? GifMovie::Open(platform::movie::GifStart::Read(path), way.decoding)
                                   : GifMovie::Open(path, way.decoding);
        ASSERT_TRUE(movie);
        const std::uint64_t firstVersion = movie->PictureVersion();
        const Seen seen = Play(*movie, script);
        Clock clock(delays);
        int step = 0, lastIndex = 0;
        bool restarted = false;
        for (const Step& s : script) {
            for (int i = 0; i < s.repeat; ++i, ++step) {
                const bool wasEnded = clock.ended;
                if (s.action == 'p') clock.Play();
                if (s.action == 's') clock.playing = false;
                if (s.action == 't') clock.Tick();
                restarted = wasEnded && !clock.ended;
                ASSERT_EQ(seen.pictures[step], ref[clock.index].picture) << "step " << step;
                ASSERT_EQ(seen.status[step], clock.playing ? 1 : 0) << "step " << step;
                const bool changed = clock.index != lastIndex || restarted;
                EXPECT_EQ(seen.versions[step] != (step ? seen.versions[step - 1] : firstVersion), changed)
                    << "step " << step;
                lastIndex = clock.index;
            }
        }
    }
}

TEST_F(GifAheadTest, GoingAwayWhileTheNextPictureDecodesNeitherHangsNorLeaks) {
    // Big noisy frames, so the worker is still busy when the movie goes.
    std::mt19937 random(5);
    std::vector<giftest::Frame> frames;
    for (int i = 0; i < 4; ++i) {
        giftest::Frame f = giftest::Solid(600, 600, 0, 1);
        for (auto& index : f.indices) index = static_cast<std::uint8_t>(random() % 8);
        frames.push_back(std::move(f));
    }
    const std::string path = Path("big.gif");
    ASSERT_TRUE(giftest::WriteGif(path, 600, 600, frames));
    for (int ticks = 0; ticks < 12; ++ticks) {
        auto movie = GifMovie::Open(path);
        ASSERT_TRUE(movie);
        movie->Play();
        for (int i = 0; i < ticks; ++i) movie->Tick();  // 0: gone before the first change
    }
}

TEST_F(GifAheadTest, DamageAfterTheFirstFrameShowsTheSameWhicheverThreadDecodes) {
    const std::string good = Layered();
    const std::vector<RefFrame> ref = ReferenceDecode(good);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::vector<Step> script = {{'p', 1}, {'t', 70}, {'p', 1}, {'t', 30}};

    // Cut at every length from inside the first frame onwards, and bytes spoiled after it.
    std::vector<std::string> damaged;
    for (std::size_t cut = 200; cut < bytes.size(); cut += 7) damaged.push_back(bytes.substr(0, cut));
    const std::size_t cuts = damaged.size();
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        std::string spoiled = bytes;
        for (int k = 0; k < 3; ++k) spoiled[400 + random() % (spoiled.size() - 400)] = static_cast<char>(random());
        damaged.push_back(spoiled);
    }
    int opened = 0;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const std::string path = Path("damaged.gif");
        std::ofstream(path, std::ios::binary) << damaged[i];
        auto plain = GifMovie::Open(path, Decoding::OnGameThread);
        auto ahead = GifMovie::Open(path, Decoding::Ahead);
        ASSERT_EQ(!plain, !ahead) << "case " << i;
        if (!plain) continue;
        ++opened;
        const Seen seen = Play(*ahead, script);
        ASSERT_TRUE(seen == Play(*plain, script)) << "case " << i;
        if (i < cuts) {
            // Only cut, not spoiled: what shows is always one of the good file's pictures.
            for (const Picture& p : seen.pictures) {
                ASSERT_TRUE(std::any_of(ref.begin(), ref.end(), [&](const RefFrame& f) { return f.picture == p; }))
                    << "cut case " << i;
            }
        }
    }
    EXPECT_GT(opened, 50);
}

}  // namespace
