// The page's replays: "Save replay" hands over the session so far (the page passes --record, and the
// recording goes on after each save), and the page's test run turns an input script into a replay
// with the game's own writer before the game starts.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/core/core_parts.h"
#include "platform/harness/replay.h"

// 1 when `path` holds the session recorded so far, ended at this pass; 0 when there is no recording
// or writing it failed.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_save_replay(const char* path) {
    return platform::detail::RecorderSaveSoFar(path) ? 1 : 0;
}

// Writes `path`: the input script `script` played from `seed` for `passes` passes, as a replay.
// 1 when written, 0 when not.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_write_replay(const char* script, unsigned seed, int passes,
                                                         const char* path) {
    const std::string text = platform::detail::ReplayOfScript(seed, script, passes);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? 1 : 0;
}

// Whether the replay in `path` can be played: 0 when it can; else 1, with what is wrong and the line
// it is on ("line 3: the check does not match: ...") in `out`, which holds `size` bytes.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_replay_problem(const char* path, char* out, int size) {
    std::string text;
    std::string problem;
    if (std::FILE* in = std::fopen(path, "rb")) {
        char buffer[16384];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        std::fclose(in);
        const platform::detail::ReplayParse replay = platform::detail::ParseReplay(text);
        if (!replay.ok) problem = "line " + std::to_string(replay.errorLine) + ": " + replay.error;
    } else {
        problem = "the file could not be read";
    }
    if (problem.empty()) return 0;
    if (size > 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", problem.c_str());
    return 1;
}
