#pragma once
// How the platform runs: what the programs (pelmark, pelmark-headless), the tests and the benchmarks
// set before platform::Start. The scenes never see this; the real game uses the defaults.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/harness/input_script.h"

namespace platform {

// The real game uses the defaults; pelmark-headless fills in the rest.
struct StartOptions {
    bool headless = false;  // offscreen video, no audio device, no pacing
    // The random source's seed when seedGiven; otherwise a replay given as inputScript brings its own,
    // a headless run takes 1 and the real game one from the time.
    unsigned seed = 0;
    bool seedGiven = false;
    // Real game: asked, once the window is open and before the first pass, for the session's seed
    // when none was given (the world score board's challenge); nullopt: from the time as without it.
    std::function<std::optional<unsigned>()> sessionSeed;
    std::string dataDir;      // non-empty: read pic/ and sound/ from here only
    std::string inputScript;  // scripted input or replay, instead of the devices
    // The script's commands when the caller has read and checked inputScript already (the programs
    // do, to name a bad line before anything runs): the file is not read a second time, so a
    // script given as a pipe plays too.
    std::optional<std::vector<detail::ScriptCommand>> inputCommands;
    std::string traceFile;                                 // JSON Lines trace
    std::vector<std::string> traceOps;                     // empty = default selection
    std::vector<std::pair<int, std::string>> screenshots;  // pass index -> PNG path
    std::string audioOut;                                  // WAV file of the mixed audio (headless)
    std::string recordFile;                                // real game: write a replay of the session
    // Mix the sound 1/60 s per presented frame, as headless runs do, instead of at the sound card's
    // pace: sound status then follows frames, so a recorded session and its replays agree.
    bool soundOnFrameClock = false;
    // Real game: read the settings file, and write it when the player changed something.
    bool rememberSettings = false;
    int fullscreenOverride = -1;  // for this run only: 1 fullscreen, 0 windowed, -1 as remembered
    int volumeOverride = -1;      // for this run only: master volume 0..100, -1 as remembered
    bool paced = false;           // headless: sleep to 60 frames a second like the real game (benchmarks)
    // Headless: only what the game's rules read (verification). Nothing is drawn, mixed or decoded:
    // drawing calls do nothing past their trace events, sounds keep their lengths, plays and
    // positions on the frame clock without a sample mixed, movies their frames' timing without a
    // picture decoded, pictures their sizes without their pixels; handles, the random source, input
    // and the trace are as in any run. Screenshots and a WAV file cannot be had.
    bool rulesOnly = false;
};
void SetStartOptions(const StartOptions& options);

}  // namespace platform
