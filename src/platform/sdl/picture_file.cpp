// Picture files' bytes decoded by SDL_image. What is decoded, and whether, is the core's
// (core/picture_decode.cpp, core/picture_store.cpp).
#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/backend.h"
#include "platform/sdl/surface_picture.h"

namespace platform::detail {

// SDL shares one SDL_PixelFormat per packed format among all surfaces, made by whichever thread
// first needs it (indexed formats are made per surface). A decoder makes its surface in the format
// of the file (RGB24, ABGR8888, RGB565, ...) and the conversion to ARGB8888 follows. Every packed
// format is made here, on the game thread, before the first background decode, and kept: otherwise
// a decode could make one on its worker, and the game thread would read a format whose writes it
// never synchronised with (SDL's own lock guards only the list).
void ReadyPictureDecodingOnThreads() {
    static const bool held = [] {
        static const Uint32 kPacked[] = {
            SDL_PIXELFORMAT_RGB332,   SDL_PIXELFORMAT_XRGB4444,   SDL_PIXELFORMAT_XBGR4444,
            SDL_PIXELFORMAT_XRGB1555, SDL_PIXELFORMAT_XBGR1555,   SDL_PIXELFORMAT_ARGB4444,
            SDL_PIXELFORMAT_RGBA4444, SDL_PIXELFORMAT_ABGR4444,   SDL_PIXELFORMAT_BGRA4444,
            SDL_PIXELFORMAT_ARGB1555, SDL_PIXELFORMAT_RGBA5551,   SDL_PIXELFORMAT_ABGR1555,
            SDL_PIXELFORMAT_BGRA5551, SDL_PIXELFORMAT_RGB565,     SDL_PIXELFORMAT_BGR565,
            SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,      SDL_PIXELFORMAT_XRGB8888,
            SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_XBGR8888,   SDL_PIXELFORMAT_BGRX8888,
            SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,   SDL_PIXELFORMAT_ABGR8888,
            SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_ARGB2101010};
        for (const Uint32 format : kPacked) SDL_AllocFormat(format);
        return true;
    }();
    (void)held;
}

raster::Picture DecodePictureBytes(const unsigned char* bytes, std::size_t size, PictureFormat format) {
    SDL_RWops* file = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (file == nullptr) return {};
    SDL_Surface* loaded = IMG_LoadTyped_RW(file, 1, format == PictureFormat::kPng ? "PNG" : "BMP");
    raster::Picture picture = PictureFromSurface(loaded);
    if (loaded != nullptr) SDL_FreeSurface(loaded);
    return picture;
}

}  // namespace platform::detail
