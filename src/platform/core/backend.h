#pragma once
// The contract between the portable core (platform/core/) and a back end (platform/sdl/ is the one
// there is). A back end defines every function under "A back end provides" and, besides the public
// API headers in platform/, calls nothing of the core but what is under "A back end may call".
// Someone writing another back end (SDL3, or one without any library for tests) reads this file and
// nothing else of the core; platform/sdl/ is the worked example.
//
// Only the core, a back end and the per-system files (platform/system/) include this header.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/raster/canvas.h"
#include "platform/system.h"

namespace platform::detail {

// ===================================== A back end provides =====================================

// ---- start, shutdown and the loop (sdl/system.cpp) ----
// platform::Start, Shutdown, Present, PumpMessages, ClearScreen, FrameIndex, StartError,
// ReportStartFailure and SetDrawTargetBackBuffer (system.h) are the back end's today.
// Directory of the running executable with a trailing '/', or "" when unknown.
const std::string& ExecutableDir();
// Reads the back buffer as 0xAARRGGBB pixels, width * height of the screen mode (tests and
// screenshots); false before Start.
bool ReadBackBuffer(std::uint32_t* pixels);
// The 480x640 back buffer every drawing operation goes into; nullptr before Start.
raster::Canvas* GetCanvas();

// ---- the window (sdl/window.cpp) ----
// platform::SetWindowCaption, SetScreenMode, SetWindowSize, SetWindowed (system.h).
int ScreenWidth();
int ScreenHeight();

// ---- input devices (sdl/input.cpp) ----
// platform::ReadKeyboard, ReadMouseButtons, ReadPointer, SetPointer, PadCount, ReadPad (input.h).

// ---- text (sdl/ttf_faces.cpp) ----
// The core keeps the fonts (font.h), finds their files, picks a face for each text, keeps the
// rendered pictures and makes texts ahead; a back end opens font files and draws text with them.
// Threads: the core calls these on the game thread and on the background worker (fonts and texts
// made ahead). It never hands one face to two threads at once, but two threads may open or close
// faces at the same moment: OpenFace and CloseFace serialise that themselves where the library
// needs it (FreeType: one face open or close at a time, so one lock over both).
struct BackendFace;
// Readies the font library (the game thread, before the first face opens); false when it cannot.
bool StartTextLibrary();
// The font file at `path` opened so that a line of its text is `size` pixels tall, emboldened when
// `embolden`, every glyph grown by an outline `outline` pixels wide (0: none). nullptr if it does not open.
BackendFace* OpenFace(const std::string& path, int size, bool embolden, int outline);
void CloseFace(BackendFace* face);
// Whether `face` has a glyph of its own for `codepoint`.
bool HasGlyph(BackendFace* face, char32_t codepoint);
// The size in pixels of `text` (UTF-8) drawn with `face`; 0 x 0 when it cannot be measured.
void TextSize(BackendFace* face, const std::string& text, int* width, int* height);
// `text` (UTF-8) drawn with `face` in `colour` (0xRRGGBB), anti-aliased or not, on transparency. With
// an `edge` (the same face opened with a 1-pixel outline) the letters lie over their black outline, one
// pixel right and down from its corner, and `*offset` is 1; without it, or if the outline does not
// render, `*offset` is 0. False when the letters do not render.
bool RenderText(BackendFace* face, BackendFace* edge, const std::string& text, std::uint32_t colour,
                bool antialias, raster::Picture* out, int* offset);

// ---- picture files (sdl/picture_file.cpp): see core/picture_file.h ----

// ---- the sound card (sdl/audio_device.cpp) ----
// Called from the device's own thread for each buffer: fill `frames` interleaved stereo frames.
using RenderCallback = std::function<void(std::int16_t* out, int frames)>;
// Opens the default device at `rate` Hz, stereo, 16-bit, and starts calling render. False when
// there is no usable device (none, or only a driver that plays nothing); nothing is left open then.
bool OpenOutputDevice(int rate, RenderCallback render);
// Opens the default device for sound the caller mixes itself and hands over with QueueOutput.
bool OpenQueuedOutputDevice(int rate);
void QueueOutput(const std::int16_t* samples, int frames);
// Frames handed over and not yet played.
int QueuedOutputFrames();
void CloseOutputDevice();

// ===================================== A back end may call =====================================

// ---- the run (core/start_options.cpp) ----
// The options of the current run (defaults for the real game).
const StartOptions& Options();
bool Headless();

// ---- files (core/data_path.cpp) ----
// Full path of a game data file such as "pic/back.png": the working directory first, then the data
// directories (or only --data DIR when given). Empty when the file exists nowhere.
std::string ResolveDataPath(const char* file);
// The data directories searched, in order ("" = the working directory).
std::vector<std::string> DataDirectories();
// The game file names ("sound/x.ogg") of every file in `folder` of any data directory whose name ends
// in `extension`, sorted, each once. For reading ahead what the scenes may ask for.
std::vector<std::string> DataFilesIn(const std::string& folder, const std::string& extension);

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
