/*
 * Reads input scripts and plays them back. ParseInputScript cuts the text into lines and words and
 * checks each into a ScriptCommand, stopping at the first fault. ScriptedInput then walks such a
 * list in order, and AdvanceTo folds the commands due by a frame into the current pointer, key,
 * button and pad state. Playback indexes its arrays and shifts its masks by the stored codes
 * without checking them, so it relies on the ranges enforced while parsing.
 */
#include "platform/harness/input_script.h"

#include <charconv>
#include <utility>

#include "platform/harness/script_words.h"

namespace platform::detail {

// The words are views into `line`, valid only while the text behind it lives. A carriage return
// counts as a blank, so "5 press s\r" gives "5", "press" and "s".
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of a line leave nothing after them; without this test they would add
        // an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

namespace {

// The whole word must be a number within lo..hi: "12x", a lone "+" and a value too big for long
// long all fail, and `out` is then left alone. Callers keep lo and hi within int, which makes the
// narrowing cast lossless.
bool ParseInt(std::string_view text, long long lo, long long hi, int* out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over here.
    if (*first == '+') ++first;
    long long value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < lo || value > hi) return false;
    *out = static_cast<int>(value);
    return true;
}

constexpr int kMaxCoordinate = 1 << 20;

// A word as an error message shows it: a long one cut, so a damaged file cannot flood the terminal.
std::string Shown(std::string_view word) {
    constexpr std::size_t kLongest = 40;
    if (word.size() <= kLongest) return std::string(word);
    return std::string(word.substr(0, kLongest)) + "... (" + std::to_string(word.size()) + " bytes)";
}

// Fills target/code/pad from a NAME; false when the name is unknown or out of range.
bool ParseName(std::string_view name, ScriptCommand* c) {
    struct Named {
        std::string_view name;
        ScriptCommand::Target target;
        int code;
    };
    // Mouse codes are single bits because AdvanceTo combines them into one mask; key codes are
    // indexes into `keys_`, and must stay within the 0..255 that "key:" accepts.
    static constexpr Named kNames[] = {
        {"left", ScriptCommand::Target::MouseButton, 1},
        {"right", ScriptCommand::Target::MouseButton, 2},
        {"middle", ScriptCommand::Target::MouseButton, 4},
        {"x1", ScriptCommand::Target::MouseButton, 8},
        {"x2", ScriptCommand::Target::MouseButton, 16},
        {"escape", ScriptCommand::Target::Key, 1},
        {"enter", ScriptCommand::Target::Key, 28},
        {"kp_enter", ScriptCommand::Target::Key, 156},
        {"s", ScriptCommand::Target::Key, 31},
        {"up", ScriptCommand::Target::Key, 200},
        {"down", ScriptCommand::Target::Key, 208},
        {"space", ScriptCommand::Target::Key, 57},
    };
    for (const Named& n : kNames) {
        if (name == n.name) {
            c->target = n.target;
            c->code = n.code;
            return true;
        }
    }
    // Reaches keys that have no name in the table; "key:28" gives the same command as "enter".
    if (name.starts_with("key:")) {
        c->target = ScriptCommand::Target::Key;
        return ParseInt(name.substr(4), 0, 255, &c->code);
    }
    // "pad:2:5" is button 5 of pad 2. Pads count from 1, buttons from 0, and 31 is the highest
    // because a pad's buttons share one 32-bit mask.
    if (name.starts_with("pad:")) {
        const std::string_view rest = name.substr(4);
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return false;
        c->target = ScriptCommand::Target::PadButton;
        return ParseInt(rest.substr(0, colon), 1, kMaxScriptedPads, &c->pad) &&
               ParseInt(rest.substr(colon + 1), 0, 31, &c->code);
    }
    return false;
}

}  // namespace

ScriptParse ParseInputScript(std::string_view text) {
    ScriptParse result;
    int lineNo = 0;
    int lastFrame = 0;
    std::size_t pos = 0;
    // Captures `lineNo` by reference, so the error carries the line being parsed at the time.
    // Clearing the commands keeps a caller from playing the part before the fault.
    const auto fail = [&](std::string message) {
        result.ok = false;
        result.errorLine = lineNo;
        result.error = std::move(message);
        result.commands.clear();
        return result;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final newline this lands one past the end of the text, which ends the loop.
        pos = end + 1;
        ++lineNo;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> w = SplitWords(line);
        // Blank and comment-only lines are skipped after being counted, so error lines match what
        // an editor shows.
        if (w.empty()) continue;

        ScriptCommand c;
        c.line = lineNo;
        if (!ParseInt(w[0], 0, 2147483647LL, &c.frame)) return fail("bad frame number '" + Shown(w[0]) + "'");
        // Equal frames are allowed, so several commands can share one; they take effect in file
        // order. AdvanceTo stops at the first command still to come and depends on this order.
        if (c.frame < lastFrame)
            return fail("frame " + std::to_string(c.frame) + " comes after frame " +
                        std::to_string(lastFrame) + "; frames must ascend");
        if (w.size() < 2) return fail("missing command after the frame number");
        const std::string_view verb = w[1];
        if (verb == "mouse") {
            if (w.size() != 4) return fail("'mouse' takes X and Y");
            c.kind = ScriptCommand::Kind::Mouse;
            if (!ParseInt(w[2], -kMaxCoordinate, kMaxCoordinate, &c.x) ||
                !ParseInt(w[3], -kMaxCoordinate, kMaxCoordinate, &c.y)) {
                return fail("bad mouse position");
            }
        } else if (verb == "press" || verb == "release") {
            // Appended rather than "'" + ...: GCC 12 warns of an overlapping copy there, wrongly, in an
            // optimised build.
            if (w.size() != 3) return fail(std::string("'").append(Shown(verb)).append("' takes one name"));
            c.kind = verb == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Release;
            if (!ParseName(w[2], &c)) return fail("unknown key or button '" + Shown(w[2]) + "'");
        } else if (verb == "pads") {
            if (w.size() != 3) return fail("'pads' takes a count");
            c.kind = ScriptCommand::Kind::Pads;
            if (!ParseInt(w[2], 0, kMaxScriptedPads, &c.count)) return fail("bad pad count");
        } else {
            return fail("unknown command '" + Shown(verb) + "'");
        }
        lastFrame = c.frame;
        result.commands.push_back(c);
    }
    return result;
}

// Applies every command up to and including `frame` that has not been applied yet. `next_` only
// moves forward, so an earlier frame changes nothing. Skipping frames can hide a short press: with
// a press at 10 and its release at 12, going from 9 straight to 15 leaves the key up.
void ScriptedInput::AdvanceTo(int frame) {
    while (next_ < commands_.size() && commands_[next_].frame <= frame) {
        const ScriptCommand& c = commands_[next_++];
        const bool down = c.kind == ScriptCommand::Kind::Press;
        switch (c.kind) {
            case ScriptCommand::Kind::Mouse:
                x_ = c.x;
                y_ = c.y;
                break;
            case ScriptCommand::Kind::Pads:
                padCount_ = c.count;
                break;
            case ScriptCommand::Kind::Press:
            case ScriptCommand::Kind::Release:
                switch (c.target) {
                    case ScriptCommand::Target::Key:
                        keys_[c.code] = down;
                        break;
                    case ScriptCommand::Target::MouseButton:
                        // With left (1) and right (2) held the mask is 3; releasing left clears
                        // its bit and leaves 2.
                        mouseButtons_ = down ? (mouseButtons_ | c.code) : (mouseButtons_ & ~c.code);
                        break;
                    case ScriptCommand::Target::PadButton: {
                        const std::uint32_t bit = 1u << c.code;
                        std::uint32_t& b = padButtons_[c.pad - 1];
                        b = down ? (b | bit) : (b & ~bit);
                        break;
                    }
                }
                break;
        }
    }
}

bool ScriptedInput::PadButtonDown(int pad, int button) const {
    // Keeps both the array index and the shift in range; a pad or button that cannot exist reads
    // as not pressed.
    if (pad < 1 || pad > kMaxScriptedPads || button < 0 || button > 31) return false;
    return (padButtons_[pad - 1] >> button) & 1u;
}

}  // namespace platform::detail
