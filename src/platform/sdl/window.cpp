// The window and the renderer that shows the back buffer in it. What the window opens with, and
// what of it is remembered, is the core's (core/window_settings.cpp).

#include <algorithm>
#include <string>

#include "platform/core/backend.h"
#include "platform/raster/pixel_order.h"
#include "platform/sdl/sdl_parts.h"

namespace platform::detail {
namespace {

// The back buffer's texture takes the frame in the order the game draws in.
constexpr Uint32 kFrameFormat =
    raster::kHeldOrder == raster::PixelOrder::Argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888;

struct WindowState {
    bool headless = false;
    int screenW = kGameWidth;  // the back buffer, as the window was opened for it
    int screenH = kGameHeight;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;      // shows the back buffer in the window; none when headless
    SDL_Texture* screenTexture = nullptr;  // the back buffer's copy in the window's renderer
    bool pagePresents = false;             // the browser's page shows frames itself, no renderer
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

// The window as the renderer SDL will try first wants it. An OpenGL (or Metal) renderer given a window
// made without that flag has SDL destroy the window and make another in its place: whatever was sent
// to the first one meanwhile (a close request from a script, a test or a taskbar, found by its name)
// would go to a window that no longer exists. Made right from the start, the window stays the one it
// was. The renderer is the one the hint names, else the first that draws with the GPU, as
// SDL_CreateRenderer chooses.
struct RendererNeeds {
    Uint32 windowFlags = 0;
    int glProfile = -1;  // the OpenGL ES renderers' context, set before the window is made; -1: as is
    int glMajor = 0;
    int glMinor = 0;
};

// The first render driver named `hint` (any case), else the first that passes `fallback`.
std::string FirstRenderDriver(const char* hint, bool (*fallback)(const SDL_RendererInfo&)) {
    SDL_RendererInfo info;
    for (int pass = hint != nullptr && *hint != 0 ? 0 : 1; pass < 2; ++pass) {
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || info.name == nullptr) continue;
            if (pass == 0 ? SDL_strcasecmp(hint, info.name) == 0 : fallback(info)) return info.name;
        }
    }
    return "";
}

RendererNeeds FirstRendererNeeds() {
    std::string name = FirstRenderDriver(
        SDL_GetHint(SDL_HINT_RENDER_DRIVER),
        [](const SDL_RendererInfo& info) { return (info.flags & SDL_RENDERER_ACCELERATED) != 0; });
    // The software renderer draws into the window's surface, which SDL makes a texture of another
    // renderer unless told not to (or on Windows, where the surface is GDI's): that renderer is the
    // one the window must suit.
    const char* video = SDL_GetCurrentVideoDriver();
    const char* surface = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const bool surfaceInSoftware =
        surface != nullptr && (SDL_strcmp(surface, "0") == 0 || SDL_strcasecmp(surface, "false") == 0 ||
                               SDL_strcasecmp(surface, "software") == 0);
    if (name == "software" && !surfaceInSoftware && video != nullptr && SDL_strcmp(video, "windows") != 0) {
        const bool named =
            surface != nullptr && SDL_strcmp(surface, "1") != 0 && SDL_strcasecmp(surface, "true") != 0;
        name = FirstRenderDriver(named ? surface : nullptr, [](const SDL_RendererInfo& info) {
            return SDL_strcmp(info.name, "software") != 0;
        });
    }
    RendererNeeds needs;
    if (name == "opengl") {
        needs.windowFlags = SDL_WINDOW_OPENGL;
    } else if (name == "opengles2") {
        needs = {SDL_WINDOW_OPENGL, SDL_GL_CONTEXT_PROFILE_ES, 2, 0};
    } else if (name == "opengles") {
        needs = {SDL_WINDOW_OPENGL, SDL_GL_CONTEXT_PROFILE_ES, 1, 1};
    } else if (name == "metal") {
        needs.windowFlags = SDL_WINDOW_METAL;
    }
    return needs;
}

SDL_Window* CreateWindowForRenderer(const char* caption, int x, int y, int w, int h, Uint32 flags) {
    const RendererNeeds needs = FirstRendererNeeds();
    if (needs.windowFlags != 0) {
        if (needs.glProfile >= 0) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, needs.glProfile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, needs.glMajor);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, needs.glMinor);
        }
        if (SDL_Window* window = SDL_CreateWindow(caption, x, y, w, h, flags | needs.windowFlags))
            return window;
        // No OpenGL to load (or no Metal): that renderer fails in any case, and the next one takes
        // the window as it is.
        if (needs.glProfile >= 0) SDL_GL_ResetAttributes();
    }
    return SDL_CreateWindow(caption, x, y, w, h, flags);
}

bool IsFullscreenOnDesktop(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

}  // namespace

std::string OpenWindow(const WindowSettings& settings, bool headless) {
    WindowState& w = W();
    w.headless = headless;
    w.screenW = settings.screenW;
    w.screenH = settings.screenH;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SystemWindowFlags();
    if (!settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int windowW = settings.windowW;
    int windowH = settings.windowH;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    // (In a browser the "display" is the page's window and the canvas keeps the game's own size: the
    // page scales it.)
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool inPage = driver != nullptr && std::string(driver) == "emscripten";
    if (!headless && !inPage && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // A remembered size larger than the display (another display's, or a damaged file) would
        // only cost memory: a window at most as large as the display.
        windowW = std::min(windowW, usable.w);
        windowH = std::min(windowH, usable.h);
        if (settings.slot > 0) {
            const int step = kWindowSlotStep * settings.slot;
            x = usable.x + std::max(0, std::min((usable.w - windowW) / 2 + step, usable.w - windowW));
            y = usable.y + std::max(0, std::min((usable.h - windowH) / 2 + step, usable.h - windowH));
        }
    }
    // (Headless runs and the page draw without SDL's renderer: the window as it comes.)
    w.window = headless || inPage
                   ? SDL_CreateWindow(settings.caption.c_str(), x, y, windowW, windowH, flags)
                   : CreateWindowForRenderer(settings.caption.c_str(), x, y, windowW, windowH, flags);
    if (w.window == nullptr) return std::string("cannot open the window (") + SDL_GetError() + ")";
    SDL_SetWindowMinimumSize(w.window, settings.screenW / 4, settings.screenH / 4);
    if (headless) return "";

    w.pagePresents = PagePresentsFrames();
    if (w.pagePresents) {
        RestartPacing();
        return "";
    }
    // The game draws on the CPU into the back buffer; the window's renderer only shows it, scaled.
    // Headless runs draw exactly the same pixels and need no renderer at all.
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (w.renderer != nullptr && RendererIsSoftwareGl(w.renderer)) {
        SDL_DestroyRenderer(w.renderer);
        w.renderer = nullptr;
    }
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer == nullptr) return std::string("cannot draw in the window (") + SDL_GetError() + ")";
    w.screenTexture = SDL_CreateTexture(w.renderer, kFrameFormat, SDL_TEXTUREACCESS_STREAMING,
                                        settings.screenW, settings.screenH);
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

void CloseWindow() {
    WindowState& w = W();
    if (w.screenTexture) SDL_DestroyTexture(w.screenTexture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.screenTexture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
}

void ShowFrame(raster::Canvas& frame) {
    WindowState& w = W();
    if (w.pagePresents) {
        PaceBeforePresent();
        PresentOnPage(frame);
        return;
    }
    if (w.renderer == nullptr) return;
    SDL_UpdateTexture(w.screenTexture, nullptr, frame.PixelsIn(raster::kHeldOrder), frame.Width() * 4);
    SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    const Rect r = LetterboxRect(w.screenW, w.screenH, ow, oh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(w.renderer, w.screenTexture, nullptr, &dst);
    PresentPaced(w.renderer);
}

void ShowWindowCaption(const std::string& caption) {
    if (W().window) SDL_SetWindowTitle(W().window, caption.c_str());
}

void ResizeWindow(int width, int height) {
    if (W().window) SDL_SetWindowSize(W().window, width, height);
}

void ShowFullscreen(bool fullscreen) {
    if (W().window) SDL_SetWindowFullscreen(W().window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void ToggleFullscreen() {
    WindowState& w = W();
    if (w.window == nullptr || w.headless) return;
    const bool full = IsFullscreenOnDesktop(w.window);
    SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    FullscreenToggled(!full);
}

void WindowEvent(const SDL_WindowEvent& event) {
    WindowState& w = W();
    switch (event.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (!w.headless && w.renderer != nullptr) ChoosePacing(w.window, w.renderer);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Fullscreen's size is the screen's, not one to come back to.
            if (w.window != nullptr && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) == 0) {
                // Sized past its display (by a program: a player cannot drag it so far) it comes back
                // to the display's size, and that is what is remembered.
                int width = event.data1;
                int height = event.data2;
                SDL_Rect usable;
                const int display = SDL_GetWindowDisplayIndex(w.window);
                if (!w.headless && SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0 &&
                    usable.w > 0 && usable.h > 0 && (width > usable.w || height > usable.h)) {
                    width = std::min(width, usable.w);
                    height = std::min(height, usable.h);
                    SDL_SetWindowSize(w.window, width, height);
                }
                WindowResized(width, height);
            }
            break;
        default:
            break;
    }
}

SDL_Window* GetWindow() {
    return W().window;
}

}  // namespace platform::detail
