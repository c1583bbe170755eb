#pragma once
// Per-frame trace of what the game asked the platform to do (headless runs only; free when off).
#include <string>

namespace platform::trace {

bool Enabled();
// Game-level events that the platform cannot see by itself.
void ChangeScene(const char* toSceneClass);
// Ends the current pass's line; `sceneClass` is the scene that was current during its update.
void EndPass(const char* sceneClass);

}  // namespace platform::trace
