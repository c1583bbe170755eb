// Vsync where it paces the window: the display runs at 60 Hz and presenting really waits for it.
// The timer and the check that vsync waits are the core's (core/frame_pacing.cpp).
#include <SDL.h>

#include "platform/core/backend.h"
#include "platform/sdl/sdl_parts.h"

namespace platform::detail {
namespace {

bool DisplayRunsAt60Hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
    return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

}  // namespace

void ChoosePacing(SDL_Window* window, SDL_Renderer* renderer) {
    const bool vsync = DisplayRunsAt60Hz(window) && SDL_RenderSetVSync(renderer, 1) == 0;
    if (!vsync) SDL_RenderSetVSync(renderer, 0);
    UseVsync(vsync);
}

void PresentPaced(SDL_Renderer* renderer) {
    PaceBeforePresent();
    SDL_RenderPresent(renderer);
    if (PaceAfterPresent()) SDL_RenderSetVSync(renderer, 0);
}

}  // namespace platform::detail
