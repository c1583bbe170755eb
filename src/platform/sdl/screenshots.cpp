// Frames written as PNG files by SDL_image, and SDL's folder for the user's own files. Which frames,
// where and under what name is the core's (core/screenshots.cpp).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

#include "platform/core/backend.h"

namespace platform::detail {

bool WritePngFile(const raster::Canvas& frame, const std::string& path, std::string* error) {
    // The back buffer's pixels are opaque ARGB already: the surface only borrows them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.Pixels()), frame.Width(),
                                           frame.Height(), 32, frame.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* file = surface != nullptr ? SDL_RWFromFile(path.c_str(), "wb") : nullptr;
    bool ok = file != nullptr && IMG_SavePNG_RW(surface, file, 0) == 0;
    // The last bytes reach the disk only as the file closes: a full disk may only show there.
    if (file != nullptr && SDL_RWclose(file) != 0) ok = false;
    if (!ok) *error = SDL_GetError();
    if (surface != nullptr) SDL_FreeSurface(surface);
    return ok;
}

std::string UserDataFolder(std::string* error) {
    char* pref = SDL_GetPrefPath("", "pelmark");
    if (pref == nullptr) {
        *error = SDL_GetError();
        return "";
    }
    std::string folder = pref;
    SDL_free(pref);
    return folder;
}

}  // namespace platform::detail
