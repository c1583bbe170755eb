#pragma once
// What a re-play found: every game of the session with the missions it cleared and the pass at which
// its last one cleared. The verifier child's standard output is read here and nowhere else, line by
// line as it comes (bounded: a line longer than kMaxLine is refused, never kept).
//
// Two forms of that output are read:
//  - Trace: the JSON Lines trace of `pelmark-headless --input - --trace /dev/stdout --trace-ops
//    play_sound`. A game is a run of passes whose scene is CGameScene; a mission clear is the
//    clear cue (sound/youmakepelmark!!.ogg) played in one of them, and the game that plays
//    sound/gameend.ogg in the pass of a clear has cleared all three (the third mission ends the game
//    in its update). Two missions cleared in the same update play one cue: this form counts them as
//    one (the lines form below has no such blind spot).
//  - Lines: the game's own verifier, `pelmark-headless --verify --input -` (src/main/verify.h), which
//    plays the session with only what the rules read and reports it, one line a game, then the end:
//        game N cleared C passes P clears A,B,C ended result|title|running
//        end passes TOTAL games G
//    (N from 1; P the play scene's updates up to its last clear; clears "-" when none). A re-play
//    that cannot finish exits non-zero with its reason on stderr.
//    Anything else on a line is an error: the child is not trusted to speak another language.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

struct GameResult {
    int cleared = 0;
    std::int64_t passes = 0;  // the play scene's updates, its first counted as 1, up to its last clear
};

struct Outcome {
    bool ok = false;
    std::string reason;  // when !ok
    std::vector<GameResult> games;
    // The session's score: its best game (more missions, then fewer passes).
    GameResult Best() const;
    std::string GamesText() const;  // "C P;C P;..."
};

enum class OutcomeFormat { Trace, Lines };

inline constexpr std::size_t kMaxLine = 1 << 20;

class OutcomeReader {
  public:
    virtual ~OutcomeReader() = default;
    // One line of the child's output, without its newline. false: the output makes no sense (the
    // reason in error()).
    virtual bool Line(std::string_view line) = 0;
    // The child exited 0: what it found.
    virtual Outcome Finish() = 0;
    const std::string& error() const { return error_; }

  protected:
    std::string error_;
};

std::unique_ptr<OutcomeReader> MakeOutcomeReader(OutcomeFormat format);

}  // namespace scores
