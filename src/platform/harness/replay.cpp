/*
 * Turns a session's input into replay text and reads such text back into script commands.
 * ReplayWriter remembers the last input it saw, emits lines only for differences, and runs each
 * piece it returns through a running hash that the end line states. ParseReplay goes the other
 * way: first line, end line, hash, and only then the script lines, so that a damaged file is
 * reported as such before its body is interpreted. Text without a proper ending is refused or, on
 * request, cut back by SalvageReplay. A recording is Begin, then Pass with ascending numbers, then
 * End.
 */
#include "platform/harness/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/harness/script_words.h"

namespace platform::detail {
namespace {

constexpr std::string_view kHeaderStart = "# pelmark replay";

// A game version as the first line may name it: one short word of letters, digits and . + ~ -.
bool IsGameVersion(std::string_view text) {
    // The version is written as one word among others on the first line, so an empty one or one
    // with a space would change the word count ParseReplay expects.
    if (text.empty() || text.size() > 32) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '+' || c == '~' || c == '-';
    });
}

// True only if the whole text is a number that fits T: "12x", "+5" and overflowing values fail. A
// minus sign is accepted for signed types, so callers test the lower bound themselves.
template <typename T>
bool Number(std::string_view text, T* out, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// "escape" rather than "key:1" where the script has a name for it.
std::string KeyName(int code) {
    // Each name returned must be one the input script reader knows, or a recording could not be
    // read back.
    switch (code) {
        case 1:
            return "escape";
        case 28:
            return "enter";
        case 31:
            return "s";
        case 57:
            return "space";
        case 156:
            return "kp_enter";
        case 200:
            return "up";
        case 208:
            return "down";
        default:
            return "key:" + std::to_string(code);
    }
}

// The bits match the mouseButtons mask given to Pass; a bit not in this table would produce no
// line.
constexpr struct {
    int bit;
    const char* name;
} kMouseButtons[] = {{1, "left"}, {2, "right"}, {4, "middle"}, {8, "x1"}, {16, "x2"}};

// `ok` keeps its default of false, and nothing parsed so far is handed out with the error.
ReplayParse Refuse(int line, std::string error) {
    ReplayParse r;
    r.errorLine = line;
    r.error = std::move(error);
    return r;
}

// Where long has 32 bits, Number already fails on anything larger; with a 64-bit long, ParseReplay
// has to compare.
constexpr long kMaxPasses = 2147483647;  // the game's pass counter is an int

// A replay cut short: its lines up to the last whole pass, the lines of that pass left out (the cut
// may have fallen among them), without the check (nothing to check against).
ReplayParse SalvageReplay(std::string_view text, unsigned seed) {
    // Cuts after the last newline, which drops a half-written line; with no newline at all nothing
    // is left.
    std::size_t whole = text.rfind('\n');
    whole = whole == std::string_view::npos ? 0 : whole + 1;
    ScriptParse script = ParseInputScript(text.substr(0, whole));
    if (!script.ok) return Refuse(script.errorLine, script.error);
    ReplayParse result;
    result.seed = seed;
    if (!script.commands.empty()) {
        // Frames ascend, so the last command has the highest one. With commands at 0, 12, 12 and
        // 15, the one at 15 goes and the replay is 15 passes long, which keeps every command below
        // `passes`. Without commands the length stays 0.
        const int lastPass = script.commands.back().frame;
        while (!script.commands.empty() && script.commands.back().frame == lastPass)
            script.commands.pop_back();
        result.passes = lastPass;
    }
    result.commands = std::move(script.commands);
    result.ok = result.salvaged = true;
    return result;
}

}  // namespace
}  // namespace platform::detail

namespace platform {

// The one version of the game, from the top-level CMakeLists.txt's project().
#ifndef PELMARK_VERSION
#error "PELMARK_VERSION must come from the build (the top-level CMakeLists.txt)"
#endif
const char* GameVersion() {
    return PELMARK_VERSION;
}

}  // namespace platform

namespace platform::detail {

// Passing an earlier result as `hash` continues it, so hashing pieces in order equals hashing them
// joined. The cast matters for bytes from 0x80 up: sign extension would alter the upper bits of
// the hash.
std::uint32_t Fnv1a(std::string_view bytes, std::uint32_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

bool LooksLikeReplay(std::string_view text) {
    return text.starts_with(kHeaderStart);
}

ReplayParse ParseReplay(std::string_view text, bool salvage) {
    // Lines with their starts; the last one may lack its newline.
    std::vector<std::string_view> lines;
    // The offset of the last line marks where the hashed part ends. A final newline does not open
    // another line: "a\nb\n" gives two lines, at 0 and 2.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        starts.push_back(pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (lines.empty()) return Refuse(1, "empty file: not a replay");

    // The version first: a newer format may mean anything after its first line.
    const std::vector<std::string_view> head = SplitWords(lines[0]);
    // The prefix test alone would let "# pelmark replayer" through, and the words alone might not
    // start at the first byte, so both are required.
    if (!LooksLikeReplay(text) || head.size() < 3 || head[0] != "#" || head[1] != "pelmark" ||
        head[2] != "replay") {
        return Refuse(1, "not a replay (the first line of a replay is '# pelmark replay " +
                             std::to_string(kReplayVersion) + " seed N')");
    }
    int version = 0;
    if (head.size() < 4 || !Number(head[3], &version) || version < 1)
        return Refuse(1, "damaged first line: no format version");
    if (version > kReplayVersion) {
        return Refuse(1, "made by a newer game: replay format " + std::to_string(version) +
                             ", this game reads format " + std::to_string(kReplayVersion));
    }
    ReplayParse result;
    result.format = version;
    // Format 1 has six words on this line, later ones eight with the game's version.
    if (version == 1) {
        if (head.size() != 6 || head[4] != "seed" || !Number(head[5], &result.seed))
            return Refuse(1, "damaged first line: expected '# pelmark replay 1 seed N'");
    } else if (head.size() != 8 || head[4] != "seed" || !Number(head[5], &result.seed) || head[6] != "game" ||
               !IsGameVersion(head[7])) {
        return Refuse(1, "damaged first line: expected '# pelmark replay " + std::to_string(version) +
                             " seed N game VERSION'");
    } else {
        result.game = head[7];
    }

    const int last = static_cast<int>(lines.size());
    // Two words are enough here, so an end line with damaged numbers is reported as damaged
    // further down rather than as a missing end.
    const auto isEndLine = [&](int i) {
        const std::vector<std::string_view> w = SplitWords(lines[static_cast<std::size_t>(i)]);
        return w.size() >= 2 && w[0] == "#" && w[1] == "end";
    };
    for (int i = 1; i + 1 < last; ++i) {
        if (isEndLine(i)) return Refuse(i + 1, "text after the end line: the replay is damaged");
    }
    // An end line without its newline counts as cut off too. Salvage is reached only from here: a
    // replay that has its end line but fails a later check is refused even when salvage is asked
    // for.
    if (text.back() != '\n' || !isEndLine(last - 1)) {
        if (salvage) return SalvageReplay(text, result.seed);
        ReplayParse refused =
            text.back() != '\n'
                ? Refuse(last, "the file ends inside a line: the replay is truncated")
                : Refuse(last, "no end line: the replay is truncated (the recording did not finish)");
        refused.salvageable = true;
        return refused;
    }
    const std::vector<std::string_view> tail = SplitWords(lines.back());
    std::uint32_t check = 0;
    // The check must be exactly eight hex digits, the width the writer pads to.
    if (tail.size() != 5 || !Number(tail[2], &result.passes) || result.passes < 0 || tail[3] != "check" ||
        tail[4].size() != 8 || !Number(tail[4], &check, 16)) {
        return Refuse(last, "damaged end line: expected '# end PASSES check XXXXXXXX'");
    }
    if (result.passes > kMaxPasses) {
        return Refuse(last, "damaged end line: " + std::to_string(result.passes) + " passes, more than the " +
                                std::to_string(kMaxPasses) + " the game counts");
    }
    // Covers the bytes from the first line up to the start of the end line, just what the writer
    // had hashed when it formed that line.
    if (Fnv1a(text.substr(0, starts.back())) != check)
        return Refuse(last, "the check does not match: the replay was changed or damaged");

    // The whole text is parsed, first and end lines included: both start with '#' and count as
    // comments, and line numbers in errors match the file.
    ScriptParse script = ParseInputScript(text);
    if (!script.ok) return Refuse(script.errorLine, script.error);
    for (const ScriptCommand& c : script.commands) {
        // Passes count from 0, so a replay of 604 passes has 603 as its last and a command at 604
        // would never be played.
        if (c.frame >= result.passes) {
            return Refuse(c.line, "pass " + std::to_string(c.frame) + " lies past the end of the replay (" +
                                      std::to_string(result.passes) + " passes)");
        }
    }
    result.commands = std::move(script.commands);
    result.ok = true;
    return result;
}

// Text leaves the writer through here, so the caller must write the pieces unchanged and in order
// for the check to match.
std::string ReplayWriter::Out(std::string text) {
    check_ = Fnv1a(text, check_);
    return text;
}

// Resets the writer first: a hash or held key left from an earlier recording would spoil the new
// one.
std::string ReplayWriter::Begin(unsigned seed, std::string_view game) {
    *this = ReplayWriter();
    return Out("# pelmark replay " + std::to_string(kReplayVersion) + " seed " + std::to_string(seed) +
               " game " + std::string(game) + "\n");
}

// Compares with the state stored by the previous call and returns an empty string when nothing
// changed, which leaves the hash as it was.
std::string ReplayWriter::Pass(int pass, const bool keys[256], int mouseButtons, int x, int y) {
    std::string lines;
    const std::string frame = std::to_string(pass);
    // The stored pointer starts at 0, 0, as ScriptedInput's does, so a session starting there
    // needs no mouse line. PointerSet changes the stored position too, so a move made by the game
    // is not recorded as input.
    if (x != x_ || y != y_) {
        lines += frame + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
        x_ = x;
        y_ = y;
    }
    for (const auto& b : kMouseButtons) {
        const bool down = (mouseButtons & b.bit) != 0;
        // If the mask goes from 1 to 3 in pass 12, left is unchanged and only "12 press right" is
        // written.
        if (down != ((mouseButtons_ & b.bit) != 0))
            lines += frame + (down ? " press " : " release ") + b.name + "\n";
    }
    mouseButtons_ = mouseButtons;
    for (int code = 0; code < 256; ++code) {
        if (keys[code] == keys_[code]) continue;
        keys_[code] = keys[code];
        lines += frame + (keys[code] ? " press " : " release ") + KeyName(code) + "\n";
    }
    return Out(std::move(lines));
}

std::string ReplayWriter::EndNow(long passes) const {
    char hex[16];
    // Padded with zeros, since ParseReplay refuses a check of any other length: 0x2a becomes
    // 0000002a.
    std::snprintf(hex, sizeof hex, "%08x", check_);
    return "# end " + std::to_string(passes) + " check " + hex + "\n";
}

// EndNow forms the line before Out adds it to the hash, so the stated check does not include the
// end line. Begin must come before the next recording.
std::string ReplayWriter::End(long passes) {
    return Out(EndNow(passes));
}

// The script is not checked here: one with a command at or past `passes`, or with an end line of
// its own, gives text that ParseReplay refuses.
std::string ReplayOfScript(unsigned seed, std::string_view script, long passes) {
    // The writer's own header, then the script as it is: the check covers both, as a recording's does.
    std::string body = ReplayWriter().Begin(seed, GameVersion());
    body += script;
    // The end line must start on a line of its own, and the added newline has to be in the body
    // before it is hashed.
    if (!script.empty() && script.back() != '\n') body += '\n';
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", Fnv1a(body));
    return body + "# end " + std::to_string(passes) + " check " + hex + "\n";
}

}  // namespace platform::detail
