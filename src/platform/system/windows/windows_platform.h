#pragma once
// The Windows build's side of the platform layer (compiled only there; see cmake/windows.cmake).
#include <string>

namespace platform::windows {

// A modal error box with the game's caption: the windowed program has no console to print to.
void ShowErrorBox(const std::string& utf8Message);

}  // namespace platform::windows
