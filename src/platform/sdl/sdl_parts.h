#pragma once
// How the parts of the SDL back end meet (system.cpp, window.cpp, pacing.cpp, input_devices.cpp and
// the per-system files in each port's sdl/ folder, platform/ports/<port>/sdl/ or
// platform/ports/shared/<group>/sdl/, listed in platform/ports/<port>.cmake). Not for the core: what
// the core asks of the back end is in platform/core/backend.h.
#include <SDL.h>

#include "platform/core/backend.h"
#include "platform/raster/canvas.h"

namespace platform::detail {

SDL_Window* GetWindow();  // window.cpp

// ---- input devices (input_devices.cpp) ----
// Called for every event the pump sees (the window's keys, pads coming and going, the pointer moving).
void InputHandleEvent(const SDL_Event& event);
// Where the window's top-left corner lies in the coordinates SDL_GetGlobalMouseState gives; one
// file per system (ports/shared/desktop/sdl/, ports/web/sdl/pointer_origin.cpp).
void GlobalPointerOrigin(SDL_Window* window, int* x, int* y);

// ---- the window (window.cpp, pacing.cpp) ----
// Events about the window itself: another display (another refresh rate), a new size.
void WindowEvent(const SDL_WindowEvent& event);

// Vsync or the timer for the window's display (UseVsync): at the window's opening and when it moves
// to another display.
void ChoosePacing(SDL_Window* window, SDL_Renderer* renderer);
// Presents what the renderer holds, paced (PaceBeforePresent, PaceAfterPresent).
void PresentPaced(SDL_Renderer* renderer);

// ---- per system (a port's sdl/ folder; the rest a port provides is in platform/core/port.h) ----
// Hints to give SDL before it starts.
void SetSystemHints();
// Flags the window is created with besides the settings' own.
Uint32 SystemWindowFlags();
// Whether the system shows the finished frames itself (PresentOnPage) instead of SDL's renderer.
bool PagePresentsFrames();
void PresentOnPage(raster::Canvas& frame);

}  // namespace platform::detail
