/*
 * Turns one input file, or standard input, into a list of timed commands. The text is read whole
 * under the script cap, then goes to the replay parser or the plain script parser, and the chosen
 * parser's result is moved into the InputFile. Faults are not thrown: each ends up worded in
 * `error`, with the line number when a parser found it.
 */
#include "platform/harness/input_file.h"

#include <utility>

#include "platform/harness/bounded_file.h"
#include "platform/harness/replay.h"

namespace platform {

using detail::LooksLikeReplay;
using detail::ParseInputScript;
using detail::ParseReplay;
using detail::ReplayParse;
using detail::ScriptParse;

InputFile ReadInputFile(const std::string& path, bool replayOnly, bool salvage) {
    InputFile file;
    std::string text;
    std::string why;
    // "-" is standard input; a pipe named on purpose (a script another program writes) is read to its
    // end or the cap, as a file is.
    const std::string name = path == "-" ? std::string("standard input") : path;
    const ReadResult read = path == "-" ? ReadBoundedStandardInput(kScriptFileCap, &text, &why)
                                        : ReadBoundedFile(path, kScriptFileCap, &text, &why, true);
    if (read != ReadResult::Read) {
        file.error = "cannot read " + name + (why.empty() ? std::string() : ": " + why);
        return file;
    }
    // With `replayOnly` set, text that does not look like a replay still goes to ParseReplay, so
    // the caller gets an error instead of a script.
    if (replayOnly || LooksLikeReplay(text)) {
        ReplayParse replay = ParseReplay(text, salvage);
        if (!replay.ok) {
            file.error = name + ":" + std::to_string(replay.errorLine) + ": " + replay.error;
            if (replay.salvageable) file.error += " (--salvage plays it up to its last whole pass)";
            return file;
        }
        file.replay = true;
        file.salvaged = replay.salvaged;
        file.game = replay.game;
        file.seed = replay.seed;
        file.passes = replay.passes;
        file.commands = std::move(replay.commands);
    } else {
        ScriptParse parse = ParseInputScript(text);
        if (!parse.ok) {
            file.error = name + ":" + std::to_string(parse.errorLine) + ": " + parse.error;
            return file;
        }
        file.commands = std::move(parse.commands);
    }
    // Set last, so every early return above leaves `ok` false.
    file.ok = true;
    return file;
}

}  // namespace platform
