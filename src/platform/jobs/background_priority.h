#pragma once
// Threads that work ahead for the game (decoding pictures, movies and music) run below the game
// thread, so that on a machine with few cores they never take its place while it builds a frame.

namespace platform::detail {

// Called by a background thread on itself. Best effort: where it cannot be done nothing changes
// (platform/ports/linux/background_priority.cpp, platform/ports/windows/background_priority.cpp).
void LowerThisThreadsPriority();

}  // namespace platform::detail
