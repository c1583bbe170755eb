// A desktop window shows the frames through SDL's renderer.
#include <SDL.h>

#include "platform/sdl/sdl_parts.h"

namespace platform::detail {

// The window is shown once the renderer is there: the player never sees it black or half made.
// (It is made as that renderer wants it, so SDL never replaces it: window.cpp.)
Uint32 SystemWindowFlags() {
    return SDL_WINDOW_HIDDEN;
}

bool PagePresentsFrames() {
    return false;
}

void PresentOnPage(raster::Canvas&) {}

}  // namespace platform::detail
