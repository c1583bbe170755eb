#pragma once
// An --input file read whole and checked: a plain input script, or a replay with its seed and its
// number of passes. The one place such a file is read and its faults worded, for the programs'
// option parser (main/options.cpp) and for the platform's start when it is handed only the path:
// the programs' own way in, beside StartOptions.
#include <string>
#include <vector>

#include "platform/harness/input_script.h"

namespace platform {

struct InputFile {
    bool ok = false;
    std::string error;  // "cannot read FILE: why", or "FILE:LINE: what is wrong"
    bool replay = false;
    bool salvaged = false;  // a replay without its end line, taken up to its last whole pass
    std::string game;       // the version of the game that recorded a replay ("" when it does not say)
    std::vector<detail::ScriptCommand> commands;
    unsigned seed = 0;  // a replay's own seed and length
    long passes = 0;
};

// Reads the file at `path` ("-": standard input; within kScriptFileCap, a regular file or a pipe): a replay
// when its first line says so or `replayOnly` insists on one, else an input script. `salvage`: a replay cut
// short (no end line) plays up to its last whole pass.
InputFile ReadInputFile(const std::string& path, bool replayOnly, bool salvage = false);

}  // namespace platform
