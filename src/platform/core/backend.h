#pragma once
// The contract between the portable core (platform/core/) and a back end (platform/sdl/ is the one
// there is). A back end defines every function under "A back end provides" and, besides the public
// API headers in platform/, calls nothing of the core but what is under "A back end may call".
// Someone writing another back end (SDL3, or one without any library for tests) reads this file and
// nothing else of the core; platform/sdl/ is the worked example.
//
// Only the core, a back end and the per-system files (platform/system/) include this header.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/picture_header.h"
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

// ---- text (sdl/font.cpp) ----
// platform::CreateFont, PrepareFont, PrepareText, DrawFormattedText, ReleaseAllFonts (font.h).
int ReleaseFontHandle(Handle font);

// ---- picture files and screenshots (sdl/picture_file.cpp, sdl/screenshots.cpp) ----
// Which files are decoded, their headers and size limits, the pictures kept and read ahead, which
// frames are saved and under what name are the core's; a back end only turns bytes into pixels and
// pixels into a file.
// Decodes a whole PNG or BMP file, given as its bytes, into ARGB pixels; an empty picture when it
// cannot. The core has checked the header (format and size) on these very bytes. Runs on the
// background worker and on the game thread, possibly at the same time.
raster::Picture DecodePictureBytes(const unsigned char* bytes, std::size_t size, PictureFormat format);
// Game thread, before each picture is queued for decoding in the background (only the first call
// need do anything): makes now whatever DecodePictureBytes would otherwise make lazily and share
// between threads (SDL: its packed pixel formats).
void ReadyPictureDecodingOnThreads();
// Writes the frame as a PNG file at path; false, with the reason, when it was not written whole.
// Game thread.
bool WritePngFile(const raster::Canvas& frame, const std::string& path, std::string* error);
// The folder for the user's own files of the game (F12's screenshots go below it), made if need be,
// with a trailing separator; "" with the reason when there is none. Game thread.
std::string UserDataFolder(std::string* error);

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

// ---- picture files and screenshots (core/picture_store.cpp, core/screenshots.cpp) ----
// Starts decoding, in the background, the PNG files of every "pic" folder among the data
// directories, so that scenes find their pictures ready.
void PrefetchPictures();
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
