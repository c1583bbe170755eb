// The window's settings: the game's choices, and those the real game remembers between runs.
#include "platform/core/window_settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/core/settings.h"

namespace platform {
namespace {

struct WindowState {
    detail::WindowSettings settings;
    bool headless = false;
    bool open = false;            // from the back end's OpenWindow to its CloseWindow
    bool sizeRemembered = false;  // the window as the player left it, else the game's size for the display

    // Remembered between runs (real game only): as read, and as the player has left them.
    bool rememberSettings = false;
    std::string settingsPath;
    detail::Settings remembered;
    detail::Settings current;
    std::chrono::steady_clock::time_point changedAt;  // the player's last change not yet written
    bool changePending = false;
};

WindowState& W() {
    static WindowState state;
    return state;
}

void Changed() {
    W().changePending = true;
    W().changedAt = std::chrono::steady_clock::now();
}

// Applies the remembered settings and this run's overrides to the window about to open.
void LoadRememberedSettings(const StartOptions& options) {
    WindowState& w = W();
    w.rememberSettings = !w.headless && options.rememberSettings;
    if (!w.rememberSettings) return;
    w.settingsPath = detail::SettingsPath();
    const detail::SettingsParse parse = detail::LoadSettings(w.settingsPath);
    if (!parse.warning.empty()) {
        std::fprintf(stderr, "pelmark: settings %s: %s; using the defaults\n", w.settingsPath.c_str(),
                     parse.warning.c_str());
    }
    w.remembered = w.current = parse.settings;
    if (w.current.windowWidth > 0 && w.current.windowHeight > 0) {
        w.settings.windowW = w.current.windowWidth;
        w.settings.windowH = w.current.windowHeight;
        w.sizeRemembered = true;
    }
    w.settings.windowed = !w.current.fullscreen;
    if (options.fullscreenOverride >= 0) w.settings.windowed = options.fullscreenOverride == 0;
    detail::SetMasterVolume(options.volumeOverride >= 0 ? options.volumeOverride : w.current.volume);
}

}  // namespace

void SetWindowCaption(const char* caption) {
    W().settings.caption = caption ? caption : "";
    detail::ShowWindowCaption(W().settings.caption);
}

void SetScreenMode(int width, int height, int, int) {
    if (W().open || width <= 0 || height <= 0) return;
    W().settings.screenW = width;
    W().settings.screenH = height;
}

void SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    W().settings.windowW = width;
    W().settings.windowH = height;
    detail::ResizeWindow(width, height);
}

void SetWindowed(bool windowed) {
    W().settings.windowed = windowed;
    detail::ShowFullscreen(!windowed);
}

namespace detail {

std::string OpenGameWindow(bool headless, const StartOptions& options) {
    WindowState& w = W();
    w.headless = headless;
    LoadRememberedSettings(options);
    if (!headless && !w.sizeRemembered) {
        // Crisp and as large to the eye as on a display at 100 %: 480x640 becomes 720x960 at 150 %.
        const double scale = FirstWindowScale(w.settings.windowW, w.settings.windowH);
        w.settings.windowW = std::clamp(static_cast<int>(std::lround(w.settings.windowW * scale)),
                                        kMinWindowSide, kMaxWindowSide);
        w.settings.windowH = std::clamp(static_cast<int>(std::lround(w.settings.windowH * scale)),
                                        kMinWindowSide, kMaxWindowSide);
    }
    if (!headless) w.settings.slot = TakeWindowSlot();
    w.open = true;
    return OpenWindow(w.settings, headless);
}

void MarkPicturesMissing() {
    W().settings.caption += " (no pictures found)";
    ShowWindowCaption(W().settings.caption);
}

void CloseGameWindow() {
    CloseWindow();
    W().open = false;
}

void SaveWindowSettings() {
    WindowState& w = W();
    w.changePending = false;
    if (!w.rememberSettings || w.current == w.remembered || w.settingsPath.empty()) return;
    std::string error;
    if (SaveSettings(w.settingsPath, w.current, &error)) {
        w.remembered = w.current;
    } else {
        std::fprintf(stderr, "pelmark: settings not saved: %s\n", error.c_str());
    }
}

void SaveSettingsWhenSettled() {
    WindowState& w = W();
    if (w.changePending && std::chrono::steady_clock::now() - w.changedAt >= std::chrono::seconds(1))
        SaveWindowSettings();
}

bool RememberVolume(int percent, std::string* error) {
    WindowState& w = W();
    SetMasterVolume(percent);
    w.current.volume = percent;
    if (!w.rememberSettings || w.settingsPath.empty()) {
        *error = "this run remembers no settings";
        return false;
    }
    if (!SaveSettings(w.settingsPath, w.current, error)) return false;
    w.remembered = w.current;
    return true;
}

// The windowed size is the one to come back to; the back end tells no fullscreen size.
void WindowResized(int width, int height) {
    if (width < kMinWindowSide || height < kMinWindowSide) return;
    W().current.windowWidth = std::min(width, kMaxWindowSide);
    W().current.windowHeight = std::min(height, kMaxWindowSide);
    Changed();
}

void FullscreenToggled(bool fullscreen) {
    W().current.fullscreen = fullscreen;
    Changed();
}

int ScreenWidth() {
    return W().settings.screenW;
}
int ScreenHeight() {
    return W().settings.screenH;
}

}  // namespace detail
}  // namespace platform
