// A page only learns the pointer over its canvas, and SDL gives it already relative to the canvas.
#include <SDL.h>

#include "platform/sdl/sdl_parts.h"

namespace platform::detail {

void GlobalPointerOrigin(SDL_Window* /*window*/, int* x, int* y) {
    *x = 0;
    *y = 0;
}

}  // namespace platform::detail
