#pragma once
// The window's settings: what the game asks for, what the player's last session left, and what the
// player changes in play. Not for game code.
#include <string>

#include "platform/harness/start_options.h"

namespace platform::detail {

// Reads the remembered settings with this run's overrides (the real game only), then has the back
// end open the window. "" on success, else what failed (the caller then calls CloseGameWindow).
std::string OpenGameWindow(bool headless, const StartOptions& options);
void CloseGameWindow();
// Writes the settings back if the player changed them in play.
void SaveWindowSettings();

}  // namespace platform::detail
