// The platform's start and shutdown, and the loop's per-frame calls: present, pump messages. What
// needs the back end's library is behind backend.h: its start and stop, the window, the events.
#include "platform/system.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/core/core_parts.h"
#include "platform/core/font_files.h"
#include "platform/core/movie_ahead.h"
#include "platform/core/picture_file.h"
#include "platform/core/port.h"
#include "platform/core/sound_ahead.h"
#include "platform/core/window_settings.h"
#include "platform/font.h"
#include "platform/harness/input_file.h"
#include "platform/harness/input_script.h"
#include "platform/jobs/background_jobs.h"
#include "platform/raster/canvas.h"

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
    bool sceneDue = false;  // NextPassBuildsScene was called: the next PumpMessages sees to the files
    bool readAhead = false;
};

SystemState& S() {
    static SystemState state;
    return state;
}

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
}

// A closed terminal (SIGHUP), a system going down or a kill (SIGTERM) and Ctrl+C (SIGINT) end the
// loop at the next pass, as a closed window does. Installed after the back end, whose own would
// only close the window for some of them.
void CatchStopSignals() {
    stopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
#endif
}

// The display went away (the X server ended or the connection broke): the back end's library ends
// the process with exit(). The recording gets its end line and the settings are kept all the same.
void EndOnExit() {
    SystemState& s = S();
    if (!s.started || s.headless) return;
    detail::RecorderClose();
    detail::SaveWindowSettings();
}

// Events, and a stop signal as a closed window.
void Poll() {
    detail::PollEvents();
    if (stopSignal != 0) S().closed = true;
    detail::SaveSettingsWhenSettled();  // also while the game stands still without the focus
}

// The input script or replay at `path` into the scripted input; a replay's own seed into `*replaySeed`.
bool LoadScript(const std::string& path, std::optional<unsigned>* replaySeed, std::string* error) {
    detail::InputFile file = detail::ReadInputFile(path, false);
    if (!file.ok) {
        *error = file.error;
        return false;
    }
    if (file.replay) *replaySeed = file.seed;
    detail::Script() = detail::ScriptedInput(std::move(file.commands));
    return true;
}

int FailStart(std::string message) {
    SystemState& s = S();
    s.startError = std::move(message);
    detail::TraceClose();
    detail::RecorderDiscard();
    if (s.audioStarted) detail::AudioShutdown();
    s.audioStarted = false;
    detail::CloseGameWindow();
    s.canvas.reset();
    detail::StopBackend();
    return -1;
}

}  // namespace

int Start() {
    SystemState& s = S();
    if (s.started) return 0;
    const StartOptions& options = detail::Options();
    detail::TuneAllocatorForLargeBlocks();
    s.startError.clear();
    s.headless = options.headless;
    s.pacedHeadless = options.headless && options.paced;
    s.closed = false;
    s.focused = true;
    s.presents = 0;
    s.readAhead = false;
    s.sceneDue = false;
    s.frame = 0;
    // Benchmark hook (bench/startup.cpp): the real game ends right after its first presented frame.
    const char* exitHook = std::getenv("PELMARK_EXIT_AFTER_FIRST_PRESENT");
    s.exitAfterFirstPresent = !s.headless && exitHook != nullptr && std::string(exitHook) == "1";

    std::string error = detail::StartBackend(s.headless);
    if (!error.empty()) return FailStart(error);
    CatchStopSignals();
    if (options.headless && options.rulesOnly && (!options.screenshots.empty() || !options.audioOut.empty()))
        return FailStart("a run of only what the rules read draws no picture and mixes no sound");
    if (!detail::SetScreenshots(options.screenshots, &error)) return FailStart(error);
    if (!detail::TraceOpen(options.traceFile, options.traceOps, &error)) return FailStart(error);
    s.audioStarted = true;
    if (!detail::AudioStart(s.headless, s.headless ? options.audioOut : std::string(),
                            options.soundOnFrameClock, &error)) {
        return FailStart(error);
    }
    detail::Script() = detail::ScriptedInput();
    std::optional<unsigned> replaySeed;
    if (options.inputCommands) {
        detail::Script() = detail::ScriptedInput(*options.inputCommands);
    } else if (!options.inputScript.empty() && !LoadScript(options.inputScript, &replaySeed, &error)) {
        return FailStart(error);
    }
    if (!detail::RecorderOpen(options.recordFile, &error)) return FailStart(error);
    const std::string notice = detail::NoPicturesNotice();
    // The game still runs, as it does for any file that is missing, but a player looking at a
    // black window, or at drops without their numbers, should know why.
    if (!notice.empty()) std::fprintf(stderr, "pelmark: %s\n", notice.c_str());
    if (!s.headless) {
        // One box for both, for a player who sees no stderr (fonts are said as they are looked up).
        const std::string fonts = detail::NoFontNotice();
        if (!notice.empty() || !fonts.empty()) detail::ShowMissingData(notice, fonts);
        // After the box the window stays black: its caption keeps saying why.
        if (!notice.empty()) detail::MarkPicturesMissing();
    }
    detail::SetMasterVolume(100);
    error = detail::OpenGameWindow(s.headless, options);
    if (!error.empty()) return FailStart(error);
    s.canvas = std::make_unique<raster::Canvas>(detail::ScreenWidth(), detail::ScreenHeight());
    if (s.pacedHeadless) detail::RestartPacing();

    // Unless one is given: a replay's own, 1 headless, else from the time.
    unsigned seed = options.seed;
    if (!options.seedGiven) {
        seed = replaySeed   ? *replaySeed
               : s.headless ? 1u
                            : static_cast<unsigned>(std::time(nullptr)) ^
                                  static_cast<unsigned>(Clock::now().time_since_epoch().count());
    }
    detail::SeedRandom(seed);
    detail::RecorderBegin(seed);

    detail::InputStart();
    detail::SetBackgroundThreadExitHook(detail::BackgroundThreadEnding);
    s.started = true;
    static const bool endOnExit = std::atexit(EndOnExit) == 0;
    (void)endOnExit;
    return 0;
}

const std::string& StartError() {
    return S().startError;
}

void ReportStartFailure(const std::string& message) {
    if (!S().headless) detail::ShowStartFailure(message);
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
    detail::CloseGameWindow();
    s.canvas.reset();
    detail::StopBackend();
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
    // small readings first (font names, sounds' headers), then the pictures, then the movies. Files
    // still on their way (the browser's page) are read once they are all there, not found missing.
    // A run of only what the rules read has no use for pixels, samples or glyphs made ahead.
    if (!s.readAhead && detail::RulesOnly()) s.readAhead = true;
    if (!s.readAhead && detail::AllGameFilesPresent()) {
        s.readAhead = true;
        detail::ReadFaceNamesAhead();
        detail::ReadSoundsAhead();
        detail::ReadPicturesAhead();
        detail::ReadMoviesAhead();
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
    Poll();
    if (!s.headless && !s.focused && !s.closed) {
        // The game stands still while another window has the focus.
        while (!s.focused && !s.closed) {
            detail::WaitWhileInactive();
            Poll();
        }
        detail::RestartPacing();
    }
    if (s.sceneDue) {
        // The scene built in this pass may open any file: it waits, as the game does without the
        // focus, until every one is there. No pass runs meanwhile, so nothing the game does changes.
        s.sceneDue = false;
        if (!detail::AllGameFilesPresent()) {
            while (!detail::AllGameFilesPresent() && !s.closed) {
                detail::WaitForGameFiles();
                Poll();
            }
            detail::RestartPacing();
        }
    }
    if (s.closed) return 1;
    detail::InputSamplePass();
    return 0;
}

void NextPassBuildsScene() {
    S().sceneDue = true;
}

int ClearScreen() {
    SystemState& s = S();
    if (!s.started) return -1;
    if (!detail::RulesOnly()) s.canvas->Clear(0xFF000000u);
    return 0;
}

int FrameIndex() {
    return S().frame;
}

int StopSignal() {
    return stopSignal;
}

namespace detail {

void WindowClosed() {
    S().closed = true;
}

void WindowFocused(bool focused) {
    S().focused = focused;
}

raster::Canvas* GetCanvas() {
    return S().canvas.get();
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
