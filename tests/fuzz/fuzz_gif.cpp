// The GIF movie decoder on arbitrary bytes: open, play through (bounded), pause, play again, and
// read every picture it shows.
#include <cstdint>
#include <cstdlib>

#include "platform/movie/gif_movie.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::TempPath(".gif");
    if (!fuzz::WriteFile(path, data, size)) return 0;
    auto movie = platform::movie::GifMovie::Open(path);
    if (!movie) return 0;
    const std::size_t pixels = static_cast<std::size_t>(movie->Width()) * movie->Height();
    volatile std::uint32_t sink = 0;
    std::uint64_t version = ~0ull;
    movie->Play();
    // Long enough for a few loops of a small movie, short enough to keep the fuzzer fast.
    for (int tick = 0; tick < 400; ++tick) {
        if (tick == 150) movie->Pause();
        if (tick == 160 || movie->Status() == 0) movie->Play();
        movie->Tick();
        if (movie->PictureVersion() != version) {
            version = movie->PictureVersion();
            const std::uint32_t* p = movie->Pixels();
            sink = sink + p[0] + p[pixels / 2] + p[pixels - 1];
        }
    }
    (void)sink;
    return 0;
}
