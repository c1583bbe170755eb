// The platform's start and shutdown, and the loop's per-frame calls: present, pump messages. What
// needs the back end's library is behind backend.h: its start and stop, the window, the events.
#include "platform/system.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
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
    InputFile file = ReadInputFile(path, false);
    if (!file.ok) {
        *error = file.error;
        return false;
    }
    if (file.replay) *replaySeed = file.seed;
    detail::Script() = detail::ScriptedInput(std::move(file.commands));
    return true;
}

// What one part of a start hands to the next.
struct Starting {
    const StartOptions& options;
    std::optional<unsigned> replaySeed;  // the replay's own, when the input script is one
};

// One part of the platform: how it starts (false, with the reason in `error`, when it cannot), what
// a start that failed undoes of it (also safe on the part that failed half way) and how it stops at
// shutdown. nullptr: nothing to do.
struct Part {
    bool (*start)(Starting& run, std::string* error);
    void (*undo)();
    void (*stop)();
};

bool StartBackendPart(Starting&, std::string* error) {
    *error = detail::StartBackend(S().headless);
    return error->empty();
}

bool StartStopSignals(Starting&, std::string*) {
    CatchStopSignals();
    return true;
}

bool StartScreenshots(Starting& run, std::string* error) {
    const StartOptions& options = run.options;
    if (options.headless && options.rulesOnly &&
        (!options.screenshots.empty() || !options.audioOut.empty())) {
        *error = "a run of only what the rules read draws no picture and mixes no sound";
        return false;
    }
    return detail::SetScreenshots(options.screenshots, error);
}

bool StartTrace(Starting& run, std::string* error) {
    return detail::TraceOpen(run.options.traceFile, run.options.traceOps, error);
}

bool StartSound(Starting& run, std::string* error) {
    const bool headless = S().headless;
    return detail::AudioStart(headless, headless ? run.options.audioOut : std::string(),
                              run.options.soundOnFrameClock, error);
}

bool StartScript(Starting& run, std::string* error) {
    detail::Script() = detail::ScriptedInput();
    if (run.options.inputCommands) {
        detail::Script() = detail::ScriptedInput(*run.options.inputCommands);
        return true;
    }
    return run.options.inputScript.empty() || LoadScript(run.options.inputScript, &run.replaySeed, error);
}

bool StartRecording(Starting& run, std::string* error) {
    return detail::RecorderOpen(run.options.recordFile, error);
}

bool StartMissingDataNotice(Starting&, std::string*) {
    const std::string notice = detail::NoPicturesNotice();
    // The game still runs, as it does for any file that is missing, but a player looking at a
    // black window, or at drops without their numbers, should know why.
    if (!notice.empty()) std::fprintf(stderr, "pelmark: %s\n", notice.c_str());
    if (!S().headless) {
        // One box for both, for a player who sees no stderr (fonts are said as they are looked up).
        const std::string fonts = detail::NoFontNotice();
        if (!notice.empty() || !fonts.empty()) detail::ShowMissingData(notice, fonts);
        // After the box the window stays black: its caption keeps saying why.
        if (!notice.empty()) detail::MarkPicturesMissing();
    }
    return true;
}

bool StartVolume(Starting&, std::string*) {
    detail::SetMasterVolume(100);
    return true;
}

bool StartWindow(Starting& run, std::string* error) {
    SystemState& s = S();
    *error = detail::OpenGameWindow(s.headless, run.options);
    if (!error->empty()) return false;
    s.canvas = std::make_unique<raster::Canvas>(detail::ScreenWidth(), detail::ScreenHeight());
    return true;
}

void StopWindow() {
    detail::CloseGameWindow();
    S().canvas.reset();
}

bool StartSeed(Starting& run, std::string*) {
    SystemState& s = S();
    if (s.pacedHeadless) detail::RestartPacing();
    // Unless one is given: a replay's own, 1 headless, the session's own (the board's), else from the time.
    const StartOptions& options = run.options;
    unsigned seed = options.seed;
    std::optional<unsigned> sessionSeed;
    if (!options.seedGiven && !run.replaySeed && !s.headless && options.sessionSeed)
        sessionSeed = options.sessionSeed();
    if (!options.seedGiven) {
        seed = run.replaySeed ? *run.replaySeed
               : sessionSeed  ? *sessionSeed
               : s.headless   ? 1u
                              : static_cast<unsigned>(std::time(nullptr)) ^
                                  static_cast<unsigned>(Clock::now().time_since_epoch().count());
    }
    detail::SeedRandom(seed);
    detail::RecorderBegin(seed);
    return true;
}

bool StartInput(Starting&, std::string*) {
    detail::InputStart();
    return true;
}

bool StartBackgroundWork(Starting&, std::string*) {
    detail::SetBackgroundThreadExitHook(detail::BackgroundThreadEnding);
    return true;
}

// Nothing is made ahead while the fonts and pictures it would fill go.
void StopMakingAhead() {
    detail::StopBackgroundWork();
    ReleaseAllFonts();
    detail::DestroyAllImages();
    detail::ForgetPictures();
    detail::ForgetMovies();
    detail::ForgetSounds();
}

// The platform's parts in the order they start. A start that fails undoes, in reverse, every part
// begun so far, the one that failed included: nothing of a failed start stays behind (not even its
// replay file). At shutdown what the run leaves behind is written first, while every part is still
// up (Shutdown: the last pictures, the replay, the settings, the trace, the WAV); that is all the
// screenshots, the trace, the sound and the recording have to stop. Then the parts stop, the last
// to start first.
constexpr Part kParts[] = {
    {StartBackendPart, detail::StopBackend, detail::StopBackend},
    {StartStopSignals, nullptr, nullptr},
    {StartScreenshots, nullptr, nullptr},
    {StartTrace, [] { detail::TraceClose(); }, nullptr},
    {StartSound, [] { detail::AudioShutdown(); }, nullptr},
    {StartScript, nullptr, nullptr},
    {StartRecording, detail::RecorderDiscard, nullptr},
    {StartMissingDataNotice, nullptr, nullptr},
    {StartVolume, nullptr, nullptr},
    {StartWindow, StopWindow, StopWindow},
    {StartSeed, nullptr, nullptr},
    {StartInput, detail::InputShutdown, detail::InputShutdown},
    {StartBackgroundWork, StopMakingAhead, StopMakingAhead},
};

// Undoes the parts from `failed` back to the first, and keeps `message` for StartError.
int FailStart(std::size_t failed, std::string message) {
    S().startError = std::move(message);
    for (std::size_t i = failed + 1; i-- > 0;) {
        if (kParts[i].undo != nullptr) kParts[i].undo();
    }
    return -1;
}

}  // namespace

int Start() {
    SystemState& s = S();
    if (s.started) return 0;
    Starting run{detail::Options(), std::nullopt};
    detail::TuneAllocatorForLargeBlocks();
    s = SystemState{};
    s.headless = run.options.headless;
    s.pacedHeadless = run.options.headless && run.options.paced;
    // Benchmark hook (bench/startup.cpp): the real game ends right after its first presented frame.
    const char* exitHook = std::getenv("PELMARK_EXIT_AFTER_FIRST_PRESENT");
    s.exitAfterFirstPresent = !s.headless && exitHook != nullptr && std::string(exitHook) == "1";

    for (std::size_t i = 0; i < std::size(kParts); ++i) {
        std::string error;
        if (!kParts[i].start(run, &error)) return FailStart(i, std::move(error));
    }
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

// What the run leaves behind is written first, while every part is still up; then the parts stop in
// reverse (kParts), the back end last.
int Shutdown() {
    SystemState& s = S();
    if (!s.started) return 0;
    if (detail::LastEndedPass() == s.frame && s.presents > 0) detail::TakeScreenshotsOf(s.frame, *s.canvas);
    bool written = detail::ScreenshotsAllWritten();
    if (!detail::RecorderClose()) written = false;
    detail::SaveWindowSettings();
    if (!detail::TraceClose()) written = false;
    if (!detail::AudioShutdown()) written = false;
    for (std::size_t i = std::size(kParts); i-- > 0;) {
        if (kParts[i].stop != nullptr) kParts[i].stop();
    }
    s.started = false;
    return written ? 0 : -1;
}

void SetDrawTargetBackBuffer() {
    // Drawing always goes into the back buffer; kept for the game's set-up order.
}

int Present() {
    SystemState& s = S();
    if (!s.started) return -1;
    // The frame is done: what waited to be drawn again from its background is drawn now.
    s.canvas->FinishFrame();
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
    if (s.closed) return 1;
    detail::InputSamplePass();
    return 0;
}

namespace detail {

// A file still on its way is waited for where it is opened, as the game waits without the focus:
// the pass that opens it stands still until it is there, so nothing the game does changes, only
// when. Only the files a scene opens are waited for, not every file the page has yet to bring.
void WaitForGameFile(const char* file) {
    if (file == nullptr || GameFilePresent(file)) return;
    SystemState& s = S();
    while (!GameFilePresent(file) && !s.closed) {
        WaitForGameFiles();
        Poll();
    }
    RestartPacing();
}

}  // namespace detail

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
