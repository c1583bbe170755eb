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
// No picture of the game was found: the window's caption says so for as long as it is open.
void MarkPicturesMissing();
// Writes the settings back if the player changed them in play.
void SaveWindowSettings();
// Called every pass: writes them once a change has settled (a second with no other change: a window
// dragged to a new size writes once, not at every step), so a crash cannot lose them.
void SaveSettingsWhenSettled();
// The player set the master volume in play (the page's slider): heard at once, and remembered at
// once with the other settings as they stand, so that no later save writes the old level back.
// False, with `error` set, when it could not be written or the run remembers no settings.
bool RememberVolume(int percent, std::string* error);

}  // namespace platform::detail
