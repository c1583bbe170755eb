#pragma once
// How the parts of the platform layer meet. Not for game code.
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"

namespace platform::detail {

// ---- files (system side) ----
// Full path of a game data file such as "pic/back.png": the working directory first, then the data
// directories (or only --data DIR when given). Empty when the file exists nowhere.
std::string ResolveDataPath(const char* file);
// The data directories searched, in order ("" = the working directory).
std::vector<std::string> DataDirectories();
// The game file names ("sound/x.ogg") of every file in `folder` of any data directory whose name ends
// in `extension`, sorted, each once. For reading ahead what the scenes may ask for.
std::vector<std::string> DataFilesIn(const std::string& folder, const std::string& extension);

// ---- frame clock (system side) ----
bool Headless();

// ---- audio (sound side: platform/sound.cpp, platform/sdl/audio_device.cpp) ----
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

// ---- fonts (graphics side) ----
int ReleaseFontHandle(Handle font);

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
