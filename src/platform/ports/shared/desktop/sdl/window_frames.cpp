// A desktop window shows the frames through SDL's renderer.
#include <SDL.h>

#include "platform/sdl/sdl_parts.h"

namespace platform::detail {

// Choosing how to draw may make SDL replace the window with another; the player (and any tool that
// looks for the window) only sees the one that stays, shown once the renderer is there.
Uint32 SystemWindowFlags() {
    return SDL_WINDOW_HIDDEN;
}

bool PagePresentsFrames() {
    return false;
}

void PresentOnPage(const raster::Canvas&) {}

}  // namespace platform::detail
