/*
 * Converts a surface to ARGB8888 unless it already is, then copies its rows into a tightly packed
 * vector that is moved into the picture.
 */
#include "platform/sdl/surface_picture.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::detail {

raster::Picture PictureFromSurface(SDL_Surface* surface) {
    if (surface == nullptr) return {};
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // Copied row by row because pitch, the surface's bytes per row, may exceed w * 4: at width
        // 3, row 2 lands at pixel 6 whatever the pitch.
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const Uint8*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    raster::Picture picture(argb->w, argb->h, std::move(pixels));
    // Without a conversion argb is the caller's own surface, so only a converted copy is freed.
    if (argb != surface) SDL_FreeSurface(argb);
    return picture;
}

}  // namespace platform::detail
