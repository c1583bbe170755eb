// The window, the back buffer, frame presentation and pacing, and the message pump.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/draw_state.h"
#include "platform/font.h"
#include "platform/internal.h"
#include "platform/jobs/background_jobs.h"
#include "platform/letterbox.h"
#include "platform/picture_file.h"
#include "platform/raster/canvas.h"
#include "platform/run_state.h"
#include "platform/sdl/sdl_state.h"
#include "platform/settings.h"
#include "platform/system.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#endif

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowSettings {
    std::string caption = "Pelmark!";
    int screenW = detail::kGameWidth;
    int screenH = detail::kGameHeight;
    int windowW = detail::kGameWidth;
    int windowH = detail::kGameHeight;
    bool windowed = true;
};

struct SystemState {
    WindowSettings settings;
    std::string startError;
    bool started = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;        // shows the back buffer in the window; none when headless
    SDL_Texture* screenTexture = nullptr;    // the back buffer's copy in the window's renderer
    std::unique_ptr<raster::Canvas> canvas;  // the back buffer: the game draws here
    bool closed = false;
    bool focused = true;
    long presents = 0;
    int frame = 0;
    bool exitAfterFirstPresent = false;
    std::vector<std::pair<int, std::string>> screenshots;  // still to take
    bool outputLost = false;                               // a screenshot asked for was not written
    bool audioStarted = false;

    // Remembered between runs (real game only): as read, and as the player has left them.
    bool rememberSettings = false;
    std::string settingsPath;
    detail::Settings remembered;
    detail::Settings current;

    // Pacing: vsync when the display runs at 60 Hz and presenting really waits for it, else a timer.
    bool vsync = false;
    Clock::time_point timerOrigin{};
    long timerFrames = 0;
    Clock::time_point lastPresent{};
    Clock::duration vsyncCheckTotal{};
    int vsyncCheckCount = 0;
};

SystemState& S() {
    static SystemState state;
    return state;
}

constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000LL / 60);

bool DisplayRunsAt60Hz() {
    SystemState& s = S();
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
    return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

void ChoosePacing() {
    SystemState& s = S();
    s.vsync = DisplayRunsAt60Hz() && SDL_RenderSetVSync(s.renderer, 1) == 0;
    if (!s.vsync) SDL_RenderSetVSync(s.renderer, 0);
    s.timerFrames = 0;
    s.timerOrigin = Clock::now();
    s.vsyncCheckCount = 0;
    s.vsyncCheckTotal = {};
}

// Sleeps until the next 1/60 s tick of the timer; a loop that fell far behind starts a new origin
// instead of rushing to catch up.
void WaitForTimer() {
#ifdef __EMSCRIPTEN__
    // In the page the browser shows the frame; the loop waits for its animation frames there.
    web::WaitForNextTick();
    return;
#endif
    SystemState& s = S();
    ++s.timerFrames;
    const Clock::time_point deadline = s.timerOrigin + s.timerFrames * kFramePeriod;
    const Clock::time_point now = Clock::now();
    if (now > deadline + 4 * kFramePeriod) {
        s.timerOrigin = now;
        s.timerFrames = 0;
        return;
    }
    std::this_thread::sleep_until(deadline);
}

// Some drivers accept vsync but do not wait for it (virtual displays): fall back to the timer.
void CheckVsyncWaits() {
    SystemState& s = S();
    const Clock::time_point now = Clock::now();
    if (s.lastPresent != Clock::time_point{}) {
        s.vsyncCheckTotal += now - s.lastPresent;
        if (++s.vsyncCheckCount == 60) {
            if (s.vsyncCheckTotal / 60 < std::chrono::milliseconds(12)) {
                SDL_RenderSetVSync(s.renderer, 0);
                s.vsync = false;
                s.timerOrigin = now;
                s.timerFrames = 0;
            }
            s.vsyncCheckCount = 0;
            s.vsyncCheckTotal = {};
        }
    }
    s.lastPresent = now;
}

bool TakeScreenshot(const std::string& path) {
    SystemState& s = S();
    const raster::Canvas& canvas = *s.canvas;
    // The back buffer's pixels are opaque ARGB already: the surface only borrows them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(canvas.Pixels()), canvas.Width(),
                                           canvas.Height(), 32, canvas.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* file = surface != nullptr ? SDL_RWFromFile(path.c_str(), "wb") : nullptr;
    bool ok = file != nullptr && IMG_SavePNG_RW(surface, file, 0) == 0;
    // The last bytes reach the disk only as the file closes: a full disk may only show there.
    if (file != nullptr && SDL_RWclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "pelmark: cannot write screenshot %s: %s\n", path.c_str(), SDL_GetError());
    if (surface != nullptr) SDL_FreeSurface(surface);
    return ok;
}

// A screenshot into a folder that is not there could only fail when its pass comes: say so first.
bool ScreenshotFoldersExist(std::string* error) {
    for (const auto& [pass, path] : S().screenshots) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            *error = "no folder " + folder.string() + " for screenshot " + path;
            return false;
        }
    }
    return true;
}

void TakeScreenshotsOf(int pass) {
    auto& list = S().screenshots;
    for (auto it = list.begin(); it != list.end();) {
        if (it->first == pass) {
            if (!TakeScreenshot(it->second)) S().outputLost = true;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void ShowBackBuffer() {
    SystemState& s = S();
    SDL_UpdateTexture(s.screenTexture, nullptr, s.canvas->Pixels(), s.canvas->Width() * 4);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(s.renderer, &ow, &oh);
    const detail::Rect r = detail::LetterboxRect(s.settings.screenW, s.settings.screenH, ow, oh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(s.renderer, s.screenTexture, nullptr, &dst);
    if (!s.vsync) WaitForTimer();
    SDL_RenderPresent(s.renderer);
    if (s.vsync) CheckVsyncWaits();
}

void HandleEvent(const SDL_Event& e) {
    SystemState& s = S();
    switch (e.type) {
        case SDL_QUIT:
            s.closed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    s.closed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    s.focused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    s.focused = true;
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    if (!s.headless) ChoosePacing();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The windowed size is the one to come back to; fullscreen's is the screen's.
                    if (s.window != nullptr && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) == 0 &&
                        e.window.data1 >= detail::kMinWindowSide &&
                        e.window.data2 >= detail::kMinWindowSide) {
                        s.current.windowWidth = std::min(e.window.data1, detail::kMaxWindowSide);
                        s.current.windowHeight = std::min(e.window.data2, detail::kMaxWindowSide);
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    detail::InputHandleEvent(e);
}

void PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

bool LoadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the input script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    detail::ScriptParse parse = detail::ParseInputScript(text.str());
    if (!parse.ok) {
        *error = path + ":" + std::to_string(parse.errorLine) + ": " + parse.error;
        return false;
    }
    detail::Script() = detail::ScriptedInput(std::move(parse.commands));
    return true;
}

void DestroyWindowAndRenderer() {
    SystemState& s = S();
    if (s.screenTexture) SDL_DestroyTexture(s.screenTexture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.canvas.reset();
    s.screenTexture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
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
    SystemState& s = S();
    s.rememberSettings = !s.headless && options.rememberSettings;
    if (!s.rememberSettings) return;
    s.settingsPath = SettingsPath();
    const detail::SettingsParse parse = detail::LoadSettings(s.settingsPath);
    if (!parse.warning.empty()) {
        std::fprintf(stderr, "pelmark: settings %s: %s; using the defaults\n", s.settingsPath.c_str(),
                     parse.warning.c_str());
    }
    s.remembered = s.current = parse.settings;
    s.settings.windowW = s.current.windowWidth;
    s.settings.windowH = s.current.windowHeight;
    s.settings.windowed = !s.current.fullscreen;
    if (options.fullscreenOverride >= 0) s.settings.windowed = options.fullscreenOverride == 0;
    detail::SetMasterVolume(options.volumeOverride >= 0 ? options.volumeOverride : s.current.volume);
}

// Writes the settings back when the player changed them in play (the command line's overrides
// are for one run and change nothing here).
void SaveRememberedSettings() {
    SystemState& s = S();
    if (!s.rememberSettings || s.current == s.remembered || s.settingsPath.empty()) return;
    std::string error;
    if (!detail::SaveSettings(s.settingsPath, s.current, &error))
        std::fprintf(stderr, "pelmark: settings not saved: %s\n", error.c_str());
}

int FailStart(std::string message) {
    SystemState& s = S();
    s.startError = std::move(message);
    detail::TraceClose();
    detail::RecorderDiscard();
    if (s.audioStarted) detail::AudioShutdown();
    s.audioStarted = false;
    DestroyWindowAndRenderer();
    IMG_Quit();
    SDL_Quit();
    return -1;
}

}  // namespace

void SetWindowCaption(const char* caption) {
    S().settings.caption = caption ? caption : "";
    if (S().window) SDL_SetWindowTitle(S().window, S().settings.caption.c_str());
}

void SetScreenMode(int width, int height, int, int) {
    if (S().started || width <= 0 || height <= 0) return;
    S().settings.screenW = width;
    S().settings.screenH = height;
}

void SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    S().settings.windowW = width;
    S().settings.windowH = height;
    if (S().window) SDL_SetWindowSize(S().window, width, height);
}

void SetWindowed(bool windowed) {
    S().settings.windowed = windowed;
    if (S().window) SDL_SetWindowFullscreen(S().window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int Start() {
    SystemState& s = S();
    if (s.started) return 0;
    const StartOptions& options = detail::Options();
#if defined(__GLIBC__)
    // Music decoded into memory takes megabytes a track. By default glibc raises its threshold for
    // giving a block its own mapping each time such a block is freed, so later tracks come from the
    // heap and what they leave behind stays resident: every visit to the sound room added to it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    s.startError.clear();
    s.headless = options.headless;
    s.closed = false;
    s.focused = true;
    s.presents = 0;
    s.frame = 0;
    s.screenshots = options.screenshots;
    s.lastPresent = {};
    // Benchmark hook (bench/startup.cpp): the real game ends right after its first presented frame.
    const char* exitHook = std::getenv("PELMARK_EXIT_AFTER_FIRST_PRESENT");
    s.exitAfterFirstPresent = !s.headless && exitHook != nullptr && std::string(exitHook) == "1";

    if (s.headless) {
        // Offscreen video, drawn in software: reading the picture back stays cheap.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    }
#ifdef __EMSCRIPTEN__
    // SDL would also sleep inside SDL_RenderPresent and SDL_Delay to reach the browser; the loop
    // does that in platform/web/pacing.cpp instead, so the only sleeps are reached by direct calls
    // (Asyncify then leaves indirect calls uninstrumented: see cmake/web.cmake).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return FailStart(std::string("no display available (") + SDL_GetError() + ")");
    }
    if (!s.headless) {
        // Without a display SDL may fall back to a driver that shows nothing; the real game
        // then has no window to play in, unless that driver was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        const std::string d = driver ? driver : "";
        if ((d == "offscreen" || d == "dummy" || d == "evdev") && (wanted == nullptr || d != wanted)) {
            return FailStart("no display available (no X11 or Wayland display could be opened)");
        }
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);  // no joypads is fine
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    IMG_Init(IMG_INIT_PNG);

    std::string error;
    s.outputLost = false;
    if (!ScreenshotFoldersExist(&error)) return FailStart(error);
    if (!detail::TraceOpen(options.traceFile, options.traceOps, &error)) return FailStart(error);
    s.audioStarted = true;
    if (!detail::AudioStart(s.headless, s.headless ? options.audioOut : std::string(),
                            options.soundOnFrameClock, &error)) {
        return FailStart(error);
    }
    detail::Script() = detail::ScriptedInput();
    if (!options.inputScript.empty() && !LoadScript(options.inputScript, &error)) return FailStart(error);
    if (!s.headless && !detail::RecorderOpen(options.recordFile, &error)) return FailStart(error);
    detail::SetMasterVolume(100);
    LoadRememberedSettings(options);

    Uint32 flags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // The page's canvas is always there.
#else
    // Choosing how to draw may make SDL replace the window with another; the player (and any tool
    // that looks for the window) only sees the one that stays, shown below.
    flags |= SDL_WINDOW_HIDDEN;
#endif
    if (!s.settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(s.settings.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.settings.windowW, s.settings.windowH, flags);
    if (s.window == nullptr) return FailStart(std::string("cannot open the window (") + SDL_GetError() + ")");
    SDL_SetWindowMinimumSize(s.window, s.settings.screenW / 4, s.settings.screenH / 4);

    // The game draws on the CPU into the back buffer; the window's renderer only shows it, scaled.
    // Headless runs draw exactly the same pixels and need no renderer at all.
    s.canvas = std::make_unique<raster::Canvas>(s.settings.screenW, s.settings.screenH);
    if (!s.headless) {
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
        if (s.renderer != nullptr && RendererIsSoftwareGl(s.renderer)) {
            SDL_DestroyRenderer(s.renderer);
            s.renderer = nullptr;
        }
        if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
        if (s.renderer == nullptr)
            return FailStart(std::string("cannot draw in the window (") + SDL_GetError() + ")");
        s.screenTexture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            s.settings.screenW, s.settings.screenH);
        if (s.screenTexture == nullptr) {
            return FailStart(std::string("cannot create the back buffer (") + SDL_GetError() + ")");
        }
        SDL_SetTextureBlendMode(s.screenTexture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(s.screenTexture, SDL_ScaleModeLinear);
    }
    if (!s.headless) {
        SDL_ShowWindow(s.window);
        ChoosePacing();
    }

    unsigned seed = options.seed;
    if (!options.seedGiven) {
        seed = s.headless ? 1u
                          : static_cast<unsigned>(std::time(nullptr)) ^
                                static_cast<unsigned>(Clock::now().time_since_epoch().count());
    }
    detail::SeedRandom(seed);
    detail::RecorderBegin(seed);

    detail::InputStart();
    // Picture decoding on the worker sets SDL's per-thread error text; it goes with the thread.
    detail::SetBackgroundThreadExitHook(SDL_TLSCleanup);
    s.started = true;
    return 0;
}

const std::string& StartError() {
    return S().startError;
}

int Shutdown() {
    SystemState& s = S();
    if (!s.started) return 0;
    if (detail::LastEndedPass() == s.frame && s.presents > 0) TakeScreenshotsOf(s.frame);
    for (const auto& [pass, path] : s.screenshots) {
        std::fprintf(stderr, "pelmark: pass %d was never drawn; screenshot %s not written\n", pass,
                     path.c_str());
        s.outputLost = true;
    }
    s.screenshots.clear();
    bool written = !s.outputLost;
    if (!detail::RecorderClose()) written = false;
    SaveRememberedSettings();
    if (!detail::TraceClose()) written = false;
    if (!detail::AudioShutdown()) written = false;
    s.audioStarted = false;
    ReleaseAllFonts();
    detail::DestroyAllImages();
    detail::StopBackgroundWork();
    detail::ForgetPictures();
    detail::InputShutdown();
    DestroyWindowAndRenderer();
    IMG_Quit();
    SDL_Quit();
    s.started = false;
    return written ? 0 : -1;
}

void SetDrawTargetBackBuffer() {
    // Drawing always goes into the back buffer; kept for the game's set-up order.
}

int Present() {
    SystemState& s = S();
    if (!s.started) return -1;
    if (s.presents > 0) TakeScreenshotsOf(s.frame);
    if (!s.headless) ShowBackBuffer();
    if (s.presents > 0) ++s.frame;
    ++s.presents;
    // Once the first frame is out, the pictures the next scenes will ask for decode in the background.
    if (s.presents == 1) detail::PrefetchPictures();
    detail::TickMovies();
    detail::AudioFramePresented();
    if (s.headless || !detail::Options().inputScript.empty()) detail::Script().AdvanceTo(s.frame);
    if (s.exitAfterFirstPresent) return 1;
    return 0;
}

int PumpMessages() {
    SystemState& s = S();
    if (!s.started) return -1;
    PollEvents();
    if (!s.headless && !s.focused && !s.closed) {
        // The game stands still while another window has the focus.
        while (!s.focused && !s.closed) {
#ifdef __EMSCRIPTEN__
            web::Pause(20);  // the page learns of the focus only while the browser runs
#else
            SDL_Delay(1);
#endif
            PollEvents();
        }
        s.timerOrigin = Clock::now();
        s.timerFrames = 0;
        s.lastPresent = {};
    }
    if (s.closed) return 1;
    detail::InputSamplePass();
    return 0;
}

int ClearScreen() {
    SystemState& s = S();
    if (!s.started) return -1;
    s.canvas->Clear(0xFF000000u);
    return 0;
}

int FrameIndex() {
    return S().frame;
}

namespace detail {

raster::Canvas* GetCanvas() {
    return S().canvas.get();
}
SDL_Window* GetWindow() {
    return S().window;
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

void SaveScreenshotNow() {
    SystemState& s = S();
    if (!s.started || s.headless || !s.canvas) return;
    char* pref = SDL_GetPrefPath("", "pelmark");
    if (pref == nullptr) {
        std::fprintf(stderr, "pelmark: no folder for screenshots (%s)\n", SDL_GetError());
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(pref) / "screenshots";
    SDL_free(pref);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "pelmark: cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return;
    }
    // Named by local date and time; a second shot within the same second gets a number.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "pelmark-%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path path = folder / (std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
        path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    if (TakeScreenshot(path.string()))
        std::fprintf(stderr, "pelmark: screenshot saved to %s\n", path.string().c_str());
}

void ToggleFullscreen() {
    SDL_Window* w = S().window;
    if (w == nullptr || S().headless) return;
    const bool full =
        (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    S().current.fullscreen = !full;
}

bool ReadBackBuffer(std::uint32_t* pixels) {
    SystemState& s = S();
    if (!s.started) return false;
    const raster::Canvas& canvas = *s.canvas;
    std::copy(canvas.Pixels(), canvas.Pixels() + static_cast<std::size_t>(canvas.Width()) * canvas.Height(),
              pixels);
    return true;
}

int ScreenWidth() {
    return S().settings.screenW;
}
int ScreenHeight() {
    return S().settings.screenH;
}

}  // namespace detail
}  // namespace platform
