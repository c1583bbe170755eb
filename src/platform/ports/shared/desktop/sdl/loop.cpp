// The loop on a desktop: SDL as it comes, and a short sleep while the game stands still.
#include <SDL.h>

#include "platform/core/backend.h"
#include "platform/sdl/sdl_parts.h"

namespace platform::detail {

void SetSystemHints() {}

void WaitWhileInactive() {
    SDL_Delay(1);
}

}  // namespace platform::detail
