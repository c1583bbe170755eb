/*
 * Reads a re-play's output one line at a time and builds the list of its games. MakeOutcomeReader
 * picks the reader for the format; the caller feeds Line in output order, stops at the first
 * false, and calls Finish once the output has ended. Both readers depend on that order, since they
 * check each frame or game number against what they have already read. Best and GamesText then
 * condense the finished list.
 */
#include "scores/replay_outcome.h"

#include <charconv>

namespace scores {
namespace {

// Accepts only text that is a whole decimal number: "12" passes, while "", "+12", "12a" and a
// value too large for 64 bits fail.
bool Number(std::string_view text, std::int64_t* out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The value of `"key":` at the start of a trace line's members, as text (a number or a string's
// contents without escapes, which scene names never have).
std::string_view Member(std::string_view line, std::string_view key) {
    // Appended rather than "\"" + ...: GCC 12 warns of an overlapping copy there, wrongly, in an
    // optimised build.
    const std::string pattern = std::string("\"").append(key).append("\":");
    // Takes the first match anywhere in the line. The result is a view into the line, and is empty
    // when the key is missing or a string is not closed; Number then refuses it, so a line without
    // a frame counts as damaged.
    const std::size_t at = line.find(pattern);
    if (at == std::string_view::npos) return {};
    std::size_t from = at + pattern.size();
    if (from < line.size() && line[from] == '"') {
        const std::size_t close = line.find('"', from + 1);
        if (close == std::string_view::npos) return {};
        return line.substr(from + 1, close - from - 1);
    }
    std::size_t to = from;
    while (to < line.size() && (line[to] == '-' || (line[to] >= '0' && line[to] <= '9'))) ++to;
    return line.substr(from, to - from);
}

class TraceReader final : public OutcomeReader {
  public:
    bool Line(std::string_view line) override {
        if (line.empty()) return true;
        std::int64_t frame = 0;
        // Frames must run 0, 1, 2 and so on without a gap, because passes are computed from frame
        // differences.
        if (!line.starts_with("{") || !Number(Member(line, "frame"), &frame) || frame != expected_) {
            error_ = "the re-play's trace is damaged at pass " + std::to_string(expected_);
            return false;
        }
        ++expected_;
        const bool play = Member(line, "scene") == "CGameScene";
        if (!play) {
            // Leaving the scene ends the current game, so the next CGameScene line starts a new
            // entry even if it comes one pass later.
            inGame_ = false;
            return true;
        }
        if (!inGame_) {
            inGame_ = true;
            start_ = frame;
            games_.push_back({});
        }
        GameResult& game = games_.back();
        if (line.find(R"("op":"play_sound","file":"sound/youmakepelmark!!.ogg")") != std::string_view::npos) {
            game.cleared =
                line.find(R"("op":"play_sound","file":"sound/gameend.ogg")") != std::string_view::npos
                    ? 3
                    : std::min(game.cleared + 1, 3);
            // Overwritten at each clear, so the last one stands. A game that starts at frame 120
            // and clears at frame 400 has 281 passes; one without a clear keeps 0.
            game.passes = frame - start_ + 1;
        }
        return true;
    }
    Outcome Finish() override {
        Outcome o;
        o.ok = true;
        o.games = games_;
        return o;
    }

  private:
    std::int64_t expected_ = 0;
    bool inGame_ = false;
    std::int64_t start_ = 0;
    std::vector<GameResult> games_;
};

class LinesReader final : public OutcomeReader {
  public:
    bool Line(std::string_view line) override {
        if (done_) return Fail("text after the verdict");
        std::vector<std::string_view> w;
        // Splits on single spaces and stops at 11 fields, one more than the longest valid line, so
        // surplus text shows up as a wrong count. Since pos may equal the line's size, a trailing
        // space adds an empty field and the line is refused.
        for (std::size_t pos = 0; pos <= line.size() && w.size() < 11;) {
            const std::size_t sp = line.find(' ', pos);
            const std::size_t end = sp == std::string_view::npos ? line.size() : sp;
            w.push_back(line.substr(pos, end - pos));
            pos = end + 1;
        }
        // The end line must give the number of games already collected, and a game line must carry
        // the next number, so a lost or repeated line is caught.
        std::int64_t n = 0, c = 0, p = 0;
        // end passes N games G: the session played to its end, G games in it.
        if (w.size() == 5 && w[0] == "end" && w[1] == "passes" && w[3] == "games" && Number(w[2], &p) &&
            Number(w[4], &n) && p >= 0 && n == static_cast<std::int64_t>(outcome_.games.size())) {
            done_ = true;
            outcome_.ok = true;
            return true;
        }
        // game N cleared C passes P clears A,B,C|- ended result|title|running
        if (w.size() != 10 || w[0] != "game" || w[2] != "cleared" || w[4] != "passes" || w[6] != "clears" ||
            w[8] != "ended" || !Number(w[1], &n) || !Number(w[3], &c) || !Number(w[5], &p) ||
            n != static_cast<std::int64_t>(outcome_.games.size()) + 1 || c < 0 || c > 3 || p < 0 ||
            (c > 0 && p == 0) || (c == 0) != (w[7] == "-") ||
            (w[9] != "result" && w[9] != "title" && w[9] != "running"))
            return Fail("the verifier said something it should not: " + std::string(line.substr(0, 80)));
        // The passes of a game without a clear are dropped: "game 2 cleared 0 passes 350 clears -
        // ended title" is stored as {0, 0}, matching what the trace reader gives.
        outcome_.games.push_back({static_cast<int>(c), c > 0 ? p : 0});
        return true;
    }
    Outcome Finish() override {
        // Without the end line the games read so far are not reported, as the output may have been
        // cut short.
        if (!done_) {
            Outcome o;
            o.reason = "the verifier ended without a verdict";
            return o;
        }
        return outcome_;
    }

  private:
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    bool done_ = false;
    Outcome outcome_;
};

}  // namespace

GameResult Outcome::Best() const {
    // Starts at {0, 0}, so a session without a clear yields that. Of {1, 300}, {2, 900} and {2,
    // 850} the last wins; on a full tie the earlier game stays.
    GameResult best;
    for (const GameResult& g : games) {
        if (g.cleared == 0) continue;
        if (g.cleared > best.cleared || (g.cleared == best.cleared && g.passes < best.passes)) best = g;
    }
    return best;
}

std::string Outcome::GamesText() const {
    std::string out;
    for (const GameResult& g : games) {
        if (!out.empty()) out += ';';
        out += std::to_string(g.cleared) + " " + std::to_string(g.passes);
    }
    return out;
}

std::unique_ptr<OutcomeReader> MakeOutcomeReader(OutcomeFormat format) {
    if (format == OutcomeFormat::Lines) return std::make_unique<LinesReader>();
    return std::make_unique<TraceReader>();
}

}  // namespace scores
