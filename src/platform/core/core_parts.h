#pragma once
// How the core's own parts meet: what one part of the core asks of another. Not for a back end (it
// sees the core through backend.h alone) and not for game code; tests of the core may use it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/handle.h"
#include "platform/harness/start_options.h"
#include "platform/raster/canvas.h"

namespace platform::detail {

// ---- the loop and the window (core/system.cpp, core/window_settings.cpp) ----
// F12: the frame on show, at the game's own 480x640, into the user's data folder's screenshots/.
void SaveScreenshotNow();
// The back buffer's size.
int ScreenWidth();
int ScreenHeight();
// The back buffer every drawing operation goes into; nullptr before Start.
raster::Canvas* GetCanvas();
// Reads the back buffer as 0xAARRGGBB pixels, ScreenWidth() * ScreenHeight() (tests); false before
// Start.
bool ReadBackBuffer(std::uint32_t* pixels);

// ---- the run (core/start_options.cpp) ----
// The options of the current run (defaults for the real game).
const StartOptions& Options();
// A headless run of only what the rules read (StartOptions::rulesOnly): nothing drawn, mixed or decoded.
bool RulesOnly();

// ---- the data (core/data_path.cpp) ----
// When no data directory holds a single picture (pic/*.png), what to tell the player: that, and the
// folders the game looked in; "" when there are pictures. A missing file or two is no news.
std::string NoPicturesNotice();

// ---- the random source (core/random.cpp) ----
void SeedRandom(unsigned seed);

// ---- the trace (core/trace.cpp) ----
// Open returns false with a reason when the file cannot be written. Close returns false when some
// of the trace could not be written (the cause was printed on stderr).
bool TraceOpen(const std::string& path, const std::vector<std::string>& ops, std::string* error);
bool TraceClose();
// Index of the last pass whose line was ended, -1 before the first.
int LastEndedPass();

// ---- drawing (core/graphics.cpp) ----
// The current blend: whether pictures mix with what is under them even where they are solid, and
// the factor (0..255, 255 when blending is off) that their alpha and shapes' colours are taken by.
bool BlendingOn();
int CurrentAlpha();
// One presented frame of movie time for every movie image.
void TickMovies();
// Frees every image (shutdown: before the renderer goes).
void DestroyAllImages();

// ---- picture files and screenshots (core/picture_store.cpp, core/screenshots.cpp) ----
// Starts decoding, in the background, the PNG files of every "pic" folder among the data
// directories, so that scenes find their pictures ready.
void ReadPicturesAhead();
// Forgets every kept picture (shutdown).
void ForgetPictures();
// The pictures to take this run: pass index -> PNG path. A folder that is not there could only
// fail when its pass comes, so it is refused here: false, with the reason.
bool SetScreenshots(std::vector<std::pair<int, std::string>> list, std::string* error);
// Takes, from the finished frame, every picture asked for of this pass.
void TakeScreenshotsOf(int pass, const raster::Canvas& frame);
// Says on stderr which pictures were never taken (their pass never drawn) and forgets them; true
// when every picture asked for was written whole.
bool ScreenshotsAllWritten();
// F12: the frame on show into the user's data folder's screenshots/, named by the local time.
void SaveScreenshotToUserFolder(const raster::Canvas& frame);

// ---- sounds (core/sound.cpp) ----
// Opens the audio device (real game) or the silent sink; a missing device never fails the game. With
// frameClock the real game too mixes 1/60 s per presented frame, and queues it for the card. A
// headless run with a WAV path fails (false, `error` saying why) when that file cannot be created.
bool AudioStart(bool headless, const std::string& wavPath, bool frameClock = false,
                std::string* error = nullptr);
// Called once per presented frame: headless runs mix exactly 1/60 s here.
void AudioFramePresented();
// The player's master volume, 0..100, for what goes to the sound card.
void SetMasterVolume(int percent);
// False when the WAV file asked for was not written whole (the cause printed on stderr).
bool AudioShutdown();
int ReleaseSoundHandle(Handle sound);

// ---- input (core/input.cpp, core/replay_recorder.cpp) ----
class ScriptedInput;  // platform/harness/input_script.h
// Headless runs and replays in the window read this script instead of the devices.
ScriptedInput& Script();
// Start: after the window (and, for the real game, the joypad subsystems); shutdown: before the window goes.
void InputStart();
void InputShutdown();
// Once a pass, after the pass's events: reads the devices for what the game reads in the pass.
void InputSamplePass();
// The replay being recorded: opened before the window, begun once the seed is known, ended (with
// the number of passes run) at shutdown. Close reports a failed write on stderr and returns false.
bool RecorderOpen(const std::string& path, std::string* error);
void RecorderBegin(unsigned seed);
bool RecorderClose();
// The session so far as a whole replay in `path` (what is recorded up to this pass and its end
// line), while the recording goes on; false when there is no recording or a write failed.
bool RecorderSaveSoFar(const std::string& path);
// The same replay as text, in `text`.
bool RecorderSoFar(std::string* text);
// Writes `path`: the input script `script` played from `seed` for `passes` passes, as a replay.
bool WriteReplayOfScript(const std::string& path, unsigned seed, const std::string& script, long passes);
// Why the replay in `path` cannot be played ("line 3: the check does not match: ..."), or "" when it can.
std::string ReplayFileProblem(const std::string& path);
// A start that failed leaves no replay behind.
void RecorderDiscard();

}  // namespace platform::detail

namespace platform::trace {

// Whether events of this op go into the trace (tracing on, and the op selected).
bool OpEnabled(std::string_view op);

// One trace event, written to the current pass's line when it goes out of scope:
//   trace::Event("play_sound").Str("file", f).Str("type", "once").Int("volume", v);
// Cheap when tracing is off: check OpEnabled first on hot paths.
class Event {
  public:
    explicit Event(std::string_view op);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event& Str(std::string_view key, std::string_view value);
    Event& Int(std::string_view key, long long value);
    Event& Num(std::string_view key, double value);

  private:
    bool on_;
    std::string json_;
};

// An event with no fields.
inline void Emit(std::string_view op) {
    Event event(op);
}

}  // namespace platform::trace
