// Screenshots of given passes and of the player's F12, as PNG files.
#include "platform/sdl/screenshots.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace platform::detail {
namespace {

struct Screenshots {
    std::vector<std::pair<int, std::string>> pending;  // still to take
    bool lost = false;                                 // one asked for was not written
};

Screenshots& Shots() {
    static Screenshots shots;
    return shots;
}

bool WritePng(const raster::Canvas& frame, const std::string& path) {
    // The back buffer's pixels are opaque ARGB already: the surface only borrows them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.Pixels()), frame.Width(),
                                           frame.Height(), 32, frame.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* file = surface != nullptr ? SDL_RWFromFile(path.c_str(), "wb") : nullptr;
    bool ok = file != nullptr && IMG_SavePNG_RW(surface, file, 0) == 0;
    // The last bytes reach the disk only as the file closes: a full disk may only show there.
    if (file != nullptr && SDL_RWclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "pelmark: cannot write screenshot %s: %s\n", path.c_str(), SDL_GetError());
    if (surface != nullptr) SDL_FreeSurface(surface);
    return ok;
}

}  // namespace

bool SetScreenshots(std::vector<std::pair<int, std::string>> list, std::string* error) {
    Screenshots& shots = Shots();
    shots.lost = false;
    shots.pending = std::move(list);
    for (const auto& [pass, path] : shots.pending) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            *error = "no folder " + folder.string() + " for screenshot " + path;
            return false;
        }
    }
    return true;
}

void TakeScreenshotsOf(int pass, const raster::Canvas& frame) {
    Screenshots& shots = Shots();
    for (auto it = shots.pending.begin(); it != shots.pending.end();) {
        if (it->first == pass) {
            if (!WritePng(frame, it->second)) shots.lost = true;
            it = shots.pending.erase(it);
        } else {
            ++it;
        }
    }
}

bool ScreenshotsAllWritten() {
    Screenshots& shots = Shots();
    for (const auto& [pass, path] : shots.pending) {
        std::fprintf(stderr, "pelmark: pass %d was never drawn; screenshot %s not written\n", pass,
                     path.c_str());
        shots.lost = true;
    }
    shots.pending.clear();
    return !shots.lost;
}

void SaveScreenshotToUserFolder(const raster::Canvas& frame) {
    char* pref = SDL_GetPrefPath("", "pelmark");
    if (pref == nullptr) {
        std::fprintf(stderr, "pelmark: no folder for screenshots (%s)\n", SDL_GetError());
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(pref) / "screenshots";
    SDL_free(pref);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "pelmark: cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return;
    }
    // Named by local date and time; a second shot within the same second gets a number.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "pelmark-%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path path = folder / (std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
        path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    if (WritePng(frame, path.string()))
        std::fprintf(stderr, "pelmark: screenshot saved to %s\n", path.string().c_str());
}

}  // namespace platform::detail
