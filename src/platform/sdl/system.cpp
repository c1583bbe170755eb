// The back end's start and stop of SDL, and the events it hands on. The start and shutdown orders
// and the loop are the core's (core/system.cpp).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>

#include "platform/core/backend.h"
#include "platform/sdl/sdl_parts.h"

namespace platform::detail {
namespace {

void HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) WindowClosed();
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                WindowClosed();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                WindowFocused(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                WindowFocused(true);
                break;
            default:
                WindowEvent(e.window);
                break;
        }
    }
    InputHandleEvent(e);
}

}  // namespace

std::string StartBackend(bool headless) {
    if (headless) {
        // Offscreen video, drawn in software: reading the picture back stays cheap.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    }
    SetSystemHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return std::string("no display available (") + SDL_GetError() + ")";
    }
    if (!headless) {
        // Without a display SDL may fall back to a driver that shows nothing; the real game
        // then has no window to play in, unless that driver was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        const std::string d = driver ? driver : "";
        if ((d == "offscreen" || d == "dummy" || d == "evdev") && (wanted == nullptr || d != wanted)) {
            return "no display available (no X11 or Wayland display could be opened)";
        }
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);  // no joypads is fine
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    IMG_Init(IMG_INIT_PNG);
    return "";
}

void StopBackend() {
    IMG_Quit();
    SDL_Quit();
}

void PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Picture decoding on the worker sets SDL's per-thread error text; it goes with the thread.
void BackgroundThreadEnding() {
    SDL_TLSCleanup();
}

const std::string& ExecutableDir() {
    static const std::string dir = [] {
        char* base = SDL_GetBasePath();
        std::string d = base ? base : "";
        SDL_free(base);
        return d;
    }();
    return dir;
}

}  // namespace platform::detail
