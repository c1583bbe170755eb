#pragma once
// The back end's side of the window (window.cpp, pacing.cpp) and what it does differently per
// system (desktop/ or web/, chosen in src/CMakeLists.txt). Not for game code.
#include <SDL.h>

#include "platform/raster/canvas.h"

namespace platform::detail {

// Events about the window itself: another display (another refresh rate), a new size.
void WindowEvent(const SDL_WindowEvent& event);

// Vsync or the timer for the window's display (UseVsync): at the window's opening and when it moves
// to another display.
void ChoosePacing(SDL_Window* window, SDL_Renderer* renderer);
// Presents what the renderer holds, paced (PaceBeforePresent, PaceAfterPresent).
void PresentPaced(SDL_Renderer* renderer);

// ---- per system ----
// Hints to give SDL before it starts.
void SetSystemHints();
// Flags the window is created with besides the settings' own.
Uint32 SystemWindowFlags();
// Whether the system shows the finished frames itself (PresentOnPage) instead of SDL's renderer.
bool PagePresentsFrames();
void PresentOnPage(const raster::Canvas& frame);

}  // namespace platform::detail
