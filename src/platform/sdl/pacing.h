#pragma once
// Frame pacing of the real window: 60 frames a second, by vsync where the display runs at 60 Hz and
// presenting really waits for it, else by a timer. (In the page the browser paces: platform/web/.)
#include <SDL.h>

namespace platform::detail {

// Chooses vsync or the timer for the window's display: at start and when the window moves to
// another display.
void ChoosePacing(SDL_Window* window, SDL_Renderer* renderer);
// Called just before the frame is presented: timer pacing sleeps here until the next tick.
void PaceBeforePresent();
// Called just after: checks that vsync really waits, falling back to the timer when it does not.
void PaceAfterPresent(SDL_Renderer* renderer);
// The loop stood still (another window had the focus): a new schedule from now instead of
// rushing to catch up.
void RestartPacing();

}  // namespace platform::detail
