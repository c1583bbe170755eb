// Memory of a playing 480x640 GIF movie: resident set size before opening it, after opening it and
// while it plays through to its end, with the time each picture takes to decode.
//   bench_movie_memory [movie.gif]   (default: the game's "pic/movie1.gif" from the source assets)
#include <gif_lib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/movie/gif_movie.h"

namespace {

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

// A stand-in when the game's movie is missing: 480x640, 60 frames of noisy bands.
std::string MakeMovie() {
    const std::string path = "/tmp/pelmark-bench-movie.gif";
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), static_cast<GifByteType>(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, 480, 640, 8, 0, map);
    std::mt19937 random(7);
    std::vector<GifPixelType> line(480);
    for (int f = 0; f < 60; ++f) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, 480, 640, false, nullptr);
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 480; ++x) line[x] = static_cast<GifPixelType>((y + f * 4) / 8 + (random() & 15));
            EGifPutLine(gif, line.data(), 480);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : std::string(PELMARK_TEST_ASSETS) + "/pic/movie1.gif";
    if (!std::ifstream(path)) {
        std::printf("%s missing: using a generated 480x640 movie\n", path.c_str());
        path = MakeMovie();
    }
    const long before = StatusKb("VmRSS:");
    auto movie = platform::movie::GifMovie::Open(path);
    if (!movie) {
        std::printf("cannot open %s\n", path.c_str());
        return 1;
    }
    const long opened = StatusKb("VmRSS:");
    long peak = opened;
    int pictures = 1;
    double decodeSeconds = 0;
    std::uint64_t version = movie->PictureVersion();
    movie->Play();
    int ticks = 0;
    while (movie->Status() == 1 && ticks < 60 * 600) {
        const auto start = std::chrono::steady_clock::now();
        movie->Tick();
        ++ticks;
        if (movie->PictureVersion() != version) {
            decodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            version = movie->PictureVersion();
            ++pictures;
        }
        peak = std::max(peak, StatusKb("VmRSS:"));
    }
    movie->Play();  // and round again from the start, as the play field does
    for (int i = 0; i < 120; ++i) movie->Tick();
    peak = std::max(peak, StatusKb("VmRSS:"));

    std::printf("movie %s: %dx%d, %d pictures over %d presented frames (%.1f s)\n", path.c_str(), movie->Width(),
                movie->Height(), pictures, ticks, ticks / 60.0);
    std::printf("RSS before open %ld KB, after open %ld KB (+%.2f MB), peak while playing %ld KB (+%.2f MB)\n", before,
                opened, (opened - before) / 1024.0, peak, (peak - before) / 1024.0);
    std::printf("decode per picture %.2f ms on average\n", pictures > 1 ? 1000.0 * decodeSeconds / (pictures - 1) : 0.0);
    return 0;
}
