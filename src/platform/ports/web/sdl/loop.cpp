// The loop in the browser's page, which sees events and the focus only while the browser runs.
#include <SDL.h>

#include "platform/core/backend.h"
#include "platform/sdl/sdl_parts.h"
#include "platform/ports/web/web_platform.h"

namespace platform::detail {

// SDL would also sleep inside SDL_RenderPresent and SDL_Delay to reach the browser; the loop does
// that in platform/ports/web/pacing.cpp instead, so the only sleeps are reached by direct calls
// (Asyncify then leaves indirect calls uninstrumented: see cmake/web.cmake).
void SetSystemHints() {
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
}

void WaitWhileInactive() {
    web::Pause(20);
}

}  // namespace platform::detail
