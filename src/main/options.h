#pragma once
// The one option parser of both programs (pelmark and pelmark-headless, and test drivers that add
// options of their own). One table: each option says which program takes it.
#include <string>
#include <string_view>

#include "platform/harness/start_options.h"
#include "platform/system.h"

// pelmark-verify takes the options of pelmark-headless --verify and nothing else.
enum class Program { Game, Headless, Verify };

struct HeadlessRun {
    platform::StartOptions options;
    long frames = 600;         // loop passes to run; < 0 until the window is closed
    bool framesGiven = false;  // an explicit --frames (as options.seedGiven, --seed) wins over a replay's own
    bool salvage = false;      // --salvage: a replay with no end line plays up to its last whole pass
    std::string replayFile;    // --replay (the game), or an --input file that turned out to be a replay
    std::string replayGame;    // the version of the game that recorded that replay ("" when it does not say)
    bool verify = false;       // --verify: the session's games and their mission clears (main/verify.h)
    std::string board;         // --board: the world score board the session plays for (main/board_session.h)
    std::string playerName;    // --name: the player's name on it
    std::string submitFile;    // --submit: a saved replay to send to the board, instead of playing
};

// Headless, with the random source seeded 1 unless --seed says otherwise.
HeadlessRun DefaultHeadlessRun(long frames);
// The real game: a window, sound on the card, settings remembered, run until closed.
HeadlessRun DefaultGameRun();

enum class OptionTaken { Yes, Unknown, Bad };

// Takes one "--name value" pair of pelmark-headless into `run`. On Bad, `error` says what is wrong.
OptionTaken TakeHeadlessOption(std::string_view name, std::string_view value, HeadlessRun& run,
                               std::string* error);

enum class CommandLine { Run, Help, Version, Error };
// The whole command line of `program`. On Error, `error` says what is wrong.
CommandLine ParseCommandLine(Program program, int argc, char** argv, HeadlessRun& run, std::string* error);
std::string UsageText(Program program);
// "pelmark 1.0.0" / "pelmark-headless 1.0.0" / "pelmark-verify 1.0.0" and a newline: the version the build
// was configured with.
std::string VersionText(Program program);

// Reads the --input script or the replay before anything runs, so a bad file is named at once: a
// replay gives its seed (unless --seed was given) and its number of passes (unless --frames was).
// Its commands go into run.options, so the platform does not read the file again (a pipe can be
// read only once). False with "FILE:LINE: what" in `error`.
bool ReadInputFile(HeadlessRun& run, std::string* error);
