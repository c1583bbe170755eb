// The window, the renderer that shows the back buffer in it, and the remembered window settings.
#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/core/letterbox.h"
#include "platform/core/settings.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/sdl_state.h"
#ifdef __EMSCRIPTEN__
#include "platform/system/web/web_platform.h"
#include "platform/harness/start_options.h"
#endif

namespace platform {
namespace {

struct WindowSettings {
    std::string caption = "Pelmark!";
    int screenW = detail::kGameWidth;
    int screenH = detail::kGameHeight;
    int windowW = detail::kGameWidth;
    int windowH = detail::kGameHeight;
    bool windowed = true;
};

struct WindowState {
    WindowSettings settings;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;      // shows the back buffer in the window; none when headless
    SDL_Texture* screenTexture = nullptr;  // the back buffer's copy in the window's renderer
    bool pagePresents = false;             // the browser's page shows frames itself, no renderer

    // Remembered between runs (real game only): as read, and as the player has left them.
    bool rememberSettings = false;
    std::string settingsPath;
    detail::Settings remembered;
    detail::Settings current;
};

WindowState& W() {
    static WindowState state;
    return state;
}

// An OpenGL renderer running on the CPU (virtual displays, machines without a GPU driver) only adds
// work to showing the finished frame: SDL's own software renderer does that directly.
bool RendererIsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (name == nullptr) return false;
    const std::string n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos || n.find("swrast") != std::string::npos;
}

// $XDG_CONFIG_HOME/pelmark/settings.ini (~/.config when unset) on Linux, SDL's preference path
// elsewhere; "" when there is none.
std::string SettingsPath() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pelmark/settings.ini";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/pelmark/settings.ini";
    return "";
#else
    char* pref = SDL_GetPrefPath("", "pelmark");
    const std::string path = pref ? std::string(pref) + "settings.ini" : std::string();
    SDL_free(pref);
    return path;
#endif
}

// Applies the remembered settings and this run's overrides to the window about to open.
void LoadRememberedSettings(const StartOptions& options) {
    WindowState& w = W();
    w.rememberSettings = !w.headless && options.rememberSettings;
    if (!w.rememberSettings) return;
    w.settingsPath = SettingsPath();
    const detail::SettingsParse parse = detail::LoadSettings(w.settingsPath);
    if (!parse.warning.empty()) {
        std::fprintf(stderr, "pelmark: settings %s: %s; using the defaults\n", w.settingsPath.c_str(),
                     parse.warning.c_str());
    }
    w.remembered = w.current = parse.settings;
    w.settings.windowW = w.current.windowWidth;
    w.settings.windowH = w.current.windowHeight;
    w.settings.windowed = !w.current.fullscreen;
    if (options.fullscreenOverride >= 0) w.settings.windowed = options.fullscreenOverride == 0;
    detail::SetMasterVolume(options.volumeOverride >= 0 ? options.volumeOverride : w.current.volume);
}

}  // namespace

void SetWindowCaption(const char* caption) {
    W().settings.caption = caption ? caption : "";
    if (W().window) SDL_SetWindowTitle(W().window, W().settings.caption.c_str());
}

void SetScreenMode(int width, int height, int, int) {
    if (W().window != nullptr || width <= 0 || height <= 0) return;
    W().settings.screenW = width;
    W().settings.screenH = height;
}

void SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    W().settings.windowW = width;
    W().settings.windowH = height;
    if (W().window) SDL_SetWindowSize(W().window, width, height);
}

void SetWindowed(bool windowed) {
    W().settings.windowed = windowed;
    if (W().window) SDL_SetWindowFullscreen(W().window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

namespace detail {

std::string OpenWindow(bool headless, const StartOptions& options) {
    WindowState& w = W();
    w.headless = headless;
    LoadRememberedSettings(options);

    Uint32 flags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // The page's canvas is always there.
#else
    // Choosing how to draw may make SDL replace the window with another; the player (and any tool
    // that looks for the window) only sees the one that stays, shown below.
    flags |= SDL_WINDOW_HIDDEN;
#endif
    if (!w.settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(w.settings.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                w.settings.windowW, w.settings.windowH, flags);
    if (w.window == nullptr) return std::string("cannot open the window (") + SDL_GetError() + ")";
    SDL_SetWindowMinimumSize(w.window, w.settings.screenW / 4, w.settings.screenH / 4);
    if (headless) return "";

#ifdef __EMSCRIPTEN__
    w.pagePresents = web::PagePresentsFrames();
    if (w.pagePresents) {
        RestartPacing();
        return "";
    }
#endif
    // The game draws on the CPU into the back buffer; the window's renderer only shows it, scaled.
    // Headless runs draw exactly the same pixels and need no renderer at all.
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (w.renderer != nullptr && RendererIsSoftwareGl(w.renderer)) {
        SDL_DestroyRenderer(w.renderer);
        w.renderer = nullptr;
    }
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer == nullptr) return std::string("cannot draw in the window (") + SDL_GetError() + ")";
    w.screenTexture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        w.settings.screenW, w.settings.screenH);
    if (w.screenTexture == nullptr) {
        return std::string("cannot create the back buffer (") + SDL_GetError() + ")";
    }
    SDL_SetTextureBlendMode(w.screenTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(w.screenTexture, SDL_ScaleModeLinear);
    SDL_ShowWindow(w.window);
    RestartPacing();
    ChoosePacing(w.window, w.renderer);
    return "";
}

void SaveWindowSettings() {
    WindowState& w = W();
    if (!w.rememberSettings || w.current == w.remembered || w.settingsPath.empty()) return;
    std::string error;
    if (!SaveSettings(w.settingsPath, w.current, &error))
        std::fprintf(stderr, "pelmark: settings not saved: %s\n", error.c_str());
}

void CloseWindow() {
    WindowState& w = W();
    if (w.screenTexture) SDL_DestroyTexture(w.screenTexture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.screenTexture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
}

void ShowFrame(const raster::Canvas& frame) {
    WindowState& w = W();
#ifdef __EMSCRIPTEN__
    if (w.pagePresents) {
        PaceBeforePresent();
        web::PresentFrame(frame.Pixels(), frame.Width(), frame.Height());
        return;
    }
#endif
    if (w.renderer == nullptr) return;
    SDL_UpdateTexture(w.screenTexture, nullptr, frame.Pixels(), frame.Width() * 4);
    SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    const Rect r = LetterboxRect(w.settings.screenW, w.settings.screenH, ow, oh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(w.renderer, w.screenTexture, nullptr, &dst);
    PaceBeforePresent();
    SDL_RenderPresent(w.renderer);
    PaceAfterPresent(w.renderer);
}

void WindowEvent(const SDL_WindowEvent& event) {
    WindowState& w = W();
    switch (event.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (!w.headless && w.renderer != nullptr) ChoosePacing(w.window, w.renderer);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The windowed size is the one to come back to; fullscreen's is the screen's.
            if (w.window != nullptr && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) == 0 &&
                event.data1 >= kMinWindowSide && event.data2 >= kMinWindowSide) {
                w.current.windowWidth = std::min(event.data1, kMaxWindowSide);
                w.current.windowHeight = std::min(event.data2, kMaxWindowSide);
            }
            break;
        default:
            break;
    }
}

void ToggleFullscreen() {
    WindowState& w = W();
    if (w.window == nullptr || w.headless) return;
    const bool full =
        (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    w.current.fullscreen = !full;
}

SDL_Window* GetWindow() {
    return W().window;
}

int ScreenWidth() {
    return W().settings.screenW;
}
int ScreenHeight() {
    return W().settings.screenH;
}

}  // namespace detail
}  // namespace platform
