#pragma once
// Replays: a recorded session as an input script that any headless run can also read as one.
//   # pelmark replay 1 seed 2718281828      first line: format version and the session's seed
//   0 mouse 240 320                          input script lines, game pixels, by pass
//   12 press left
//   # end 604 check 1f2e3d4c                 last line: passes run, FNV-1a of every byte before it
// The end line is written only when the session ends, so a recording cut short has none and is
// refused rather than half played; the check catches a changed or damaged body.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/harness/input_script.h"

namespace platform::detail {

inline constexpr int kReplayVersion = 1;

// The first line says "# pelmark replay": the file means to be a replay, and is checked as one.
bool LooksLikeReplay(std::string_view text);

struct ReplayParse {
    bool ok = false;
    unsigned seed = 0;
    long passes = 0;
    std::vector<ScriptCommand> commands;
    int errorLine = 0;  // 1-based line the error is about
    std::string error;
};

// Pure function of the text. Refuses a file that is not a replay, is truncated, comes from a newer
// format version, fails its check, or has a bad script line.
ReplayParse ParseReplay(std::string_view text);

// Builds a replay's text as the session runs; the caller writes each piece out as it comes.
class ReplayWriter {
  public:
    std::string Begin(unsigned seed);
    // The input the samplers read in this pass: keys down (DirectInput codes), mouse button bits,
    // pointer in game pixels. Returns the lines for what changed since the last pass.
    std::string Pass(int pass, const bool keys[256], int mouseButtons, int x, int y);
    // The game moved the pointer: a replay's pointer holds that position until a line moves it.
    void PointerSet(int x, int y) {
        x_ = x;
        y_ = y;
    }
    std::string End(long passes);
    // The end line for a replay that stops after `passes` passes, leaving the recording open: what
    // has been written so far and this line make a whole replay (a save in the middle of a session).
    std::string EndLine(long passes) const;

  private:
    std::string Out(std::string text);

    std::uint32_t check_ = 2166136261u;
    bool keys_[256] = {};
    int mouseButtons_ = 0;
    int x_ = 0, y_ = 0;
};

// A whole replay of an input script played from `seed` for `passes` passes (the script's own text as
// its body, a last newline added where it has none).
std::string ReplayOfScript(unsigned seed, std::string_view script, long passes);

// FNV-1a (32 bits), continued from `hash`.
std::uint32_t Fnv1a(std::string_view bytes, std::uint32_t hash = 2166136261u);

}  // namespace platform::detail
