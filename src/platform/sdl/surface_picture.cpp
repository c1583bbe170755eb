/*
 * Copies an SDL surface into a picture with its own pixels, going through ARGB8888 and then, where
 * the game holds another order, reordering each pixel.
 */
#include "platform/sdl/surface_picture.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster/pixel_order.h"

namespace platform::detail {

raster::Picture PictureFromSurface(SDL_Surface* surface) {
    // DecodePictureBytes passes its load result on unchecked, so a failed decode ends here.
    if (surface == nullptr) return {};
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * argb->w;
        // Rows lie pitch bytes apart, which can be more than w * 4, so they are copied singly to
        // drop the padding.
        std::memcpy(row, static_cast<const Uint8*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
        // Into the order the game draws in.
        if constexpr (raster::kHeldOrder != raster::PixelOrder::Argb) {
            for (int x = 0; x < argb->w; ++x) row[x] = raster::InOrder(row[x], raster::kHeldOrder);
        }
    }
    SDL_UnlockSurface(argb);
    raster::Picture picture(argb->w, argb->h, std::move(pixels));
    // With an ARGB8888 input argb is the caller's own surface, which the caller still frees.
    if (argb != surface) SDL_FreeSurface(argb);
    return picture;
}

}  // namespace platform::detail
