#pragma once
// Per-frame trace of what the game asked the platform to do (--trace, in the window as headless;
// free when off).
#include <array>
#include <string>
#include <string_view>

namespace platform::trace {

// Every kind of event a trace line can hold (what --trace-ops chooses from).
inline constexpr std::array<std::string_view, 9> kEventKinds = {
    "change_scene",       "draw_image",         "draw_text", "movie",     "play_sound",
    "release_all_images", "release_all_sounds", "set_mouse", "stop_sound"};
bool IsEventKind(std::string_view op);

bool Enabled();
// Game-level events that the platform cannot see by itself.
void ChangeScene(const char* toSceneClass);
// Ends the current pass's line; `sceneClass` is the scene that was current during its update.
void EndPass(const char* sceneClass);

}  // namespace platform::trace
