#pragma once
// The window, the renderer that shows the finished frame in it, and the window settings the
// player's last session left (size, fullscreen, volume). Not for game code.
#include <SDL.h>

#include <string>

#include "platform/raster/canvas.h"
#include "platform/system.h"
#include "platform/harness/start_options.h"

namespace platform::detail {

// Reads the remembered settings with this run's overrides, then opens the window (it stays hidden
// when headless) and, for the real game, the renderer and the texture that show the back buffer,
// and chooses the pacing. "" on success, else what failed (the caller then calls CloseWindow).
std::string OpenWindow(bool headless, const StartOptions& options);
// Writes the settings back if the player changed them in play.
void SaveWindowSettings();
void CloseWindow();

// Shows the finished frame in the window, scaled to fit with bars around it, paced to 60 frames a
// second. Only the real game has a renderer.
void ShowFrame(const raster::Canvas& frame);

// Events about the window itself: another display (another refresh rate), a new size.
void WindowEvent(const SDL_WindowEvent& event);

}  // namespace platform::detail
