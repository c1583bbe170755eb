// The platform's start and shutdown, and the loop's per-frame calls: present, pump messages.
// The window is in window.cpp, pacing in pacing.cpp, screenshots in screenshots.cpp.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/backend.h"
#include "platform/core/font_files.h"
#include "platform/core/movie_ahead.h"
#include "platform/core/picture_file.h"
#include "platform/core/sound_ahead.h"
#include "platform/font.h"
#include "platform/jobs/background_jobs.h"
#include "platform/raster/canvas.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/screenshots.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/window.h"
#include "platform/system.h"
#ifdef __EMSCRIPTEN__
#include "platform/system/web/web_platform.h"
#endif
#ifdef _WIN32
#include "platform/system/windows/windows_platform.h"
#include "platform/harness/start_options.h"
#endif

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct SystemState {
    std::string startError;
    bool started = false;
    bool headless = false;
    bool pacedHeadless = false;  // a benchmark's headless run, sleeping to the timer like the game
    std::unique_ptr<raster::Canvas> canvas;  // the back buffer: the game draws here
    bool closed = false;
    bool focused = true;
    long presents = 0;
    int frame = 0;
    bool exitAfterFirstPresent = false;
    bool audioStarted = false;
};

SystemState& S() {
    static SystemState state;
    return state;
}

void HandleEvent(const SDL_Event& e) {
    SystemState& s = S();
    if (e.type == SDL_QUIT) s.closed = true;
    if (e.type == SDL_WINDOWEVENT) {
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
            default:
                detail::WindowEvent(e.window);
                break;
        }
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

int FailStart(std::string message) {
    SystemState& s = S();
    s.startError = std::move(message);
    detail::TraceClose();
    detail::RecorderDiscard();
    if (s.audioStarted) detail::AudioShutdown();
    s.audioStarted = false;
    detail::CloseWindow();
    s.canvas.reset();
    IMG_Quit();
    SDL_Quit();
    return -1;
}

}  // namespace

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
    s.pacedHeadless = options.headless && options.paced;
    s.closed = false;
    s.focused = true;
    s.presents = 0;
    s.frame = 0;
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
    if (!detail::SetScreenshots(options.screenshots, &error)) return FailStart(error);
    if (!detail::TraceOpen(options.traceFile, options.traceOps, &error)) return FailStart(error);
    s.audioStarted = true;
    if (!detail::AudioStart(s.headless, s.headless ? options.audioOut : std::string(),
                            options.soundOnFrameClock, &error)) {
        return FailStart(error);
    }
    detail::Script() = detail::ScriptedInput();
    if (options.inputCommands) {
        detail::Script() = detail::ScriptedInput(*options.inputCommands);
    } else if (!options.inputScript.empty() && !LoadScript(options.inputScript, &error)) {
        return FailStart(error);
    }
    if (!s.headless && !detail::RecorderOpen(options.recordFile, &error)) return FailStart(error);
    detail::SetMasterVolume(100);
    error = detail::OpenWindow(s.headless, options);
    if (!error.empty()) return FailStart(error);
    s.canvas = std::make_unique<raster::Canvas>(detail::ScreenWidth(), detail::ScreenHeight());
    if (s.pacedHeadless) detail::RestartPacing();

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

void ReportStartFailure(const std::string& message) {
#ifdef _WIN32
    if (!S().headless) windows::ShowErrorBox("Pelmark! could not start.\n\n" + message);
#else
    (void)message;
#endif
}

int Shutdown() {
    SystemState& s = S();
    if (!s.started) return 0;
    if (detail::LastEndedPass() == s.frame && s.presents > 0) detail::TakeScreenshotsOf(s.frame, *s.canvas);
    bool written = detail::ScreenshotsAllWritten();
    if (!detail::RecorderClose()) written = false;
    detail::SaveWindowSettings();
    if (!detail::TraceClose()) written = false;
    if (!detail::AudioShutdown()) written = false;
    s.audioStarted = false;
    // Nothing is made ahead while the fonts and pictures it would fill go.
    detail::StopBackgroundWork();
    ReleaseAllFonts();
    detail::DestroyAllImages();
    detail::ForgetPictures();
    detail::ForgetMovies();
    detail::ForgetSounds();
    detail::InputShutdown();
    detail::CloseWindow();
    s.canvas.reset();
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
    if (s.presents > 0) detail::TakeScreenshotsOf(s.frame, *s.canvas);
    if (!s.headless) detail::ShowFrame(*s.canvas);
    if (s.pacedHeadless) detail::PaceBeforePresent();  // headless has no vsync: the timer
    if (s.presents > 0) ++s.frame;
    ++s.presents;
    // Once the first frame is out, what the next scenes will ask for is read in the background: the
    // small readings first (font names, sounds' headers), then the pictures, then the movies.
    if (s.presents == 1) {
        detail::PrefetchFaceNames();
        detail::PrefetchSounds();
        detail::PrefetchPictures();
        detail::PrefetchMovies();
    }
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
        detail::RestartPacing();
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
    if (s.started && !s.headless && s.canvas) SaveScreenshotToUserFolder(*s.canvas);
}

bool ReadBackBuffer(std::uint32_t* pixels) {
    SystemState& s = S();
    if (!s.started) return false;
    const raster::Canvas& canvas = *s.canvas;
    std::copy(canvas.Pixels(), canvas.Pixels() + static_cast<std::size_t>(canvas.Width()) * canvas.Height(),
              pixels);
    return true;
}

}  // namespace detail
}  // namespace platform
