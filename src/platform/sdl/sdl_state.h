#pragma once
// State shared by the window, image and input parts of the SDL platform. Not for game code.
#include <SDL.h>

#include <string>

#include "platform/core/backend.h"
#include "platform/harness/input_script.h"

namespace platform::detail {

SDL_Window* GetWindow();  // window.cpp

// ---- input (input.cpp) ----
// Headless runs read this instead of the devices.
ScriptedInput& Script();
// Called for every event the pump sees (pads coming and going, fullscreen keys).
void InputHandleEvent(const SDL_Event& event);
// Once a pass, after the events: the mouse state the samplers will read.
void InputSamplePass();
void InputStart();
void InputShutdown();
// The replay being recorded: opened before the window, begun once the seed is known, ended (with
// the number of passes run) at shutdown. Close reports a failed write on stderr and returns false.
bool RecorderOpen(const std::string& path, std::string* error);
void RecorderBegin(unsigned seed);
bool RecorderClose();
// A start that failed leaves no replay behind.
void RecorderDiscard();

}  // namespace platform::detail
