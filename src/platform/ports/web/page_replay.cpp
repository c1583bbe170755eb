// The page's replays: "Save replay" hands over the session so far (the page passes --record, and the
// recording goes on after each save); "Watch replay" has the game's own reader look at the file
// before the game starts with it; and the page's test run turns an input script into a replay with
// the game's own writer before the game starts.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/core/core_parts.h"

// 1 when `path` holds the session recorded so far, ended at this pass; 0 when there is no recording
// or writing it failed.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_save_replay(const char* path) {
    return platform::detail::RecorderSaveSoFar(path) ? 1 : 0;
}

// Writes `path`: the input script `script` played from `seed` for `passes` passes, as a replay.
// 1 when written, 0 when not.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_write_replay(const char* script, unsigned seed, int passes,
                                                         const char* path) {
    return platform::detail::WriteReplayOfScript(path, seed, script, passes) ? 1 : 0;
}

// Whether the replay in `path` can be played: 0 when it can; else 1, with what is wrong and the line
// it is on ("line 3: the check does not match: ...") in `out`, which holds `size` bytes.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_replay_problem(const char* path, char* out, int size) {
    const std::string problem = platform::detail::ReplayFileProblem(path);
    if (problem.empty()) return 0;
    if (size > 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", problem.c_str());
    return 1;
}
