#pragma once
// State shared by the window, image and input parts of the SDL platform. Not for game code.
#include <SDL.h>

#include <string>

#include "platform/core/backend.h"
#include "platform/harness/input_script.h"  // what the start puts in Script() (backend.h)

namespace platform::detail {

SDL_Window* GetWindow();  // window.cpp

// ---- input devices (input_devices.cpp) ----
// Called for every event the pump sees (the window's keys, pads coming and going, the pointer moving).
void InputHandleEvent(const SDL_Event& event);
// Where the window's top-left corner lies in the coordinates SDL_GetGlobalMouseState gives; one
// file per system (desktop/, web/pointer_origin.cpp).
void GlobalPointerOrigin(SDL_Window* window, int* x, int* y);

}  // namespace platform::detail
