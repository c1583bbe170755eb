#include "platform/harness/input_file.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/harness/replay.h"

namespace platform::detail {
namespace {

bool ReadWhole(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

}  // namespace

InputFile ReadInputFile(const std::string& path, bool replayOnly) {
    InputFile file;
    std::string text;
    if (!ReadWhole(path, &text)) {
        file.error = "cannot read " + path;
        return file;
    }
    if (replayOnly || LooksLikeReplay(text)) {
        ReplayParse replay = ParseReplay(text);
        if (!replay.ok) {
            file.error = path + ":" + std::to_string(replay.errorLine) + ": " + replay.error;
            return file;
        }
        file.replay = true;
        file.seed = replay.seed;
        file.passes = replay.passes;
        file.commands = std::move(replay.commands);
    } else {
        ScriptParse parse = ParseInputScript(text);
        if (!parse.ok) {
            file.error = path + ":" + std::to_string(parse.errorLine) + ": " + parse.error;
            return file;
        }
        file.commands = std::move(parse.commands);
    }
    file.ok = true;
    return file;
}

}  // namespace platform::detail
