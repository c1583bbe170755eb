#pragma once
// Replays: a recorded session as an input script that any headless run can also read as one.
//   # pelmark replay 2 seed 2718281828 game 1.0.0
//                                            first line: format version, the session's seed and the
//                                            version of the game that recorded it (format 1, from
//                                            before games named themselves, has no "game" part)
//   0 mouse 240 320                          input script lines, game pixels, by pass
//   12 press left
//   # end 604 check 1f2e3d4c                 last line: passes run, FNV-1a of every byte before it
// The end line is written only when the session ends, so a recording cut short has none and is
// refused rather than half played; the check catches a changed or damaged body. A replay taken
// while the recording goes on (ReplayWriter::EndNow) is, up to its end line, byte for byte the
// beginning of the whole recording.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/harness/input_script.h"

namespace platform {

// The version of this game ("1.0.0", from the build): what its replays say recorded them.
const char* GameVersion();

}  // namespace platform

namespace platform::detail {

inline constexpr int kReplayVersion = 2;

// The first line says "# pelmark replay": the file means to be a replay, and is checked as one.
bool LooksLikeReplay(std::string_view text);

struct ReplayParse {
    bool ok = false;
    int format = 0;  // the replay format's version
    unsigned seed = 0;
    std::string game;  // the version of the game that recorded it; "" in format 1, which does not say
    long passes = 0;
    std::vector<ScriptCommand> commands;
    int errorLine = 0;  // 1-based line the error is about
    std::string error;
    bool salvageable = false;  // refused only for want of its end line
    bool salvaged = false;     // taken without its end line, up to its last whole pass
};

// Pure function of the text. Refuses a file that is not a replay, is truncated, comes from a newer
// format version, fails its check, or has a bad script line. `salvage`: a replay cut short (no end
// line, maybe half a line at the end) is taken up to its last whole pass: the pass of its last line
// may have been cut, so it ends before that one.
ReplayParse ParseReplay(std::string_view text, bool salvage = false);

// Builds a replay's text as the session runs; the caller writes each piece out as it comes.
class ReplayWriter {
  public:
    // The first line, naming `game` (this game's own version unless told otherwise).
    std::string Begin(unsigned seed, std::string_view game = GameVersion());
    // The input the samplers read in this pass: keys down (DirectInput codes), mouse button bits,
    // pointer in game pixels. Returns the lines for what changed since the last pass.
    std::string Pass(int pass, const bool keys[256], int mouseButtons, int x, int y);
    // The game moved the pointer: a replay's pointer holds that position until a line moves it.
    void PointerSet(int x, int y) {
        x_ = x;
        y_ = y;
    }
    std::string End(long passes);
    // The end line a replay of the session so far would have, `passes` passes long, without ending
    // the recording: what was written so far and this line make a whole replay.
    std::string EndNow(long passes) const;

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
