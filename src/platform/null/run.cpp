// The null back end's start and stop, its window and its events. There is no library to start and
// no window to show: the window is the record of what it was asked to be, the loop never loses the
// focus, and the only event is the pointer the game moved itself.
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/backend.h"
#include "platform/null/null_parts.h"

namespace platform::detail {
namespace {

struct WindowState {
    bool open = false;
    bool headless = false;
    int width = 0;  // the window, when windowed
    int height = 0;
    bool fullscreen = false;
    std::string caption;
};

WindowState& W() {
    static WindowState state;
    return state;
}

}  // namespace

// Either way it starts: a run linked with the null back end has asked for a window that shows
// nothing.
std::string StartBackend(bool) {
    return "";
}

void StopBackend() {
    W() = WindowState{};
}

void PollEvents() {
    DeliverPointerWarp();
}

void WaitWhileInactive() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BackgroundThreadEnding() {}

std::string OpenWindow(const WindowSettings& settings, bool headless) {
    WindowState& w = W();
    w.open = true;
    w.headless = headless;
    w.width = settings.windowW;
    w.height = settings.windowH;
    w.fullscreen = !settings.windowed;
    w.caption = settings.caption;
    if (!headless) {
        // No display to wait for: the loop's timer paces the real game's frames.
        RestartPacing();
        UseVsync(false);
    }
    return "";
}

void CloseWindow() {
    W().open = false;
}

void ShowFrame(raster::Canvas&) {
    PaceBeforePresent();
    PaceAfterPresent();
}

void ShowWindowCaption(const std::string& caption) {
    if (W().open) W().caption = caption;
}

void ResizeWindow(int width, int height) {
    WindowState& w = W();
    if (!w.open) return;
    w.width = width;
    w.height = height;
}

void ShowFullscreen(bool fullscreen) {
    if (W().open) W().fullscreen = fullscreen;
}

void ToggleFullscreen() {
    WindowState& w = W();
    if (!w.open || w.headless) return;
    w.fullscreen = !w.fullscreen;
    FullscreenToggled(w.fullscreen);
}

double FirstWindowScale(int, int) {
    return 1.0;
}

void ReadWindowSize(int* width, int* height) {
    // Fullscreen on a display the null back end does not have: the game's own size stands for it.
    const WindowState& w = W();
    *width = w.open ? (w.fullscreen ? kGameWidth : w.width) : 0;
    *height = w.open ? (w.fullscreen ? kGameHeight : w.height) : 0;
}

}  // namespace platform::detail
