// On a desktop SDL gives the global pointer in desktop coordinates: measured from the window's corner.
#include <SDL.h>

#include "platform/sdl/sdl_parts.h"

namespace platform::detail {

void GlobalPointerOrigin(SDL_Window* window, int* x, int* y) {
    SDL_GetWindowPosition(window, x, y);
}

}  // namespace platform::detail
