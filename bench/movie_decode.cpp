// Game-thread time per Tick() of a playing 480x640 GIF movie: pictures decoded inside Tick() against
// pictures decoded ahead on the movie's worker thread, in one run. Between ticks the game thread is
// kept busy for a while, as the rest of a headless game frame keeps it (about 0.9 ms a frame).
//   bench_movie_decode [movie.gif] [busy microseconds between ticks, default 900] [ticks, default 400]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/gif_movie.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::movie::GifMovie;

struct Figures {
    double median = 0, p90 = 0, worst = 0, total = 0;  // ms
    int pictures = 0;
};

Figures Measure(const std::string& path, GifMovie::Decoding decoding, int busyMicros, int ticks) {
    auto movie = GifMovie::Open(path, decoding);
    if (!movie) return {};
    std::vector<double> times;
    Figures f;
    std::uint64_t version = movie->PictureVersion();
    movie->Play();
    volatile unsigned sink = 0;
    for (int i = 0; i < ticks; ++i) {
        if (movie->Status() == 0) movie->Play();  // over again, as the play field does
        const auto start = Clock::now();
        movie->Tick();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (movie->PictureVersion() != version) {
            version = movie->PictureVersion();
            ++f.pictures;
        }
        sink = sink + movie->Pixels()[i % (movie->Width() * movie->Height())];
        // The rest of the frame's work.
        const auto until = Clock::now() + std::chrono::microseconds(busyMicros);
        while (Clock::now() < until) {
        }
    }
    (void)sink;
    for (double t : times) f.total += t;
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.p90 = times[times.size() * 9 / 10];
    f.worst = times.back();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(PELMARK_TEST_ASSETS) + "/pic/movie1.gif";
    const int busy = argc > 2 ? std::atoi(argv[2]) : 900;
    const int ticks = argc > 3 ? std::atoi(argv[3]) : 400;
    if (!std::ifstream(path)) {
        std::printf("%s missing\n", path.c_str());
        return 1;
    }
    const Figures sync = Measure(path, GifMovie::Decoding::OnGameThread, busy, ticks);
    const Figures ahead = Measure(path, GifMovie::Decoding::Ahead, busy, ticks);
    std::printf("movie %s, %d ticks, %d us of other work per tick\n", path.c_str(), ticks, busy);
    std::printf("%-22s %8s %8s %8s %10s %9s\n", "game thread per Tick", "median", "p90", "worst", "all ticks", "pictures");
    for (const auto& [name, f] : {std::pair{"decoded in Tick", sync}, std::pair{"decoded ahead", ahead}}) {
        std::printf("%-22s %6.3fms %6.3fms %6.3fms %8.1fms %9d\n", name, f.median, f.p90, f.worst, f.total, f.pictures);
    }
    std::printf("ahead / in Tick: worst %.3f, all ticks %.3f\n", ahead.worst / sync.worst, ahead.total / sync.total);
    return 0;
}
