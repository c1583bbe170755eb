/*
 * Turns the settings text into a Settings value and back, and reads and writes the file that holds
 * it. Loading goes from the bounded file read to ParseSettings, which cuts the text into lines and
 * hands each name and value to TakeLine. Saving goes through FormatSettings, whose output has to
 * stay within what TakeLine accepts, or the next load falls back to the defaults.
 */
#include "platform/core/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/port.h"
#include "platform/core/whole_file.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"

namespace platform::detail {
namespace {

// Takes '\r' off the end only, so lines ending in "\r\n" parse like those ending in "\n".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be one number: from_chars stops at the first character that doesn't fit, so
// "80%" and "640 " fail the end check, and an overflow sets ec. `out` is written only on success.
bool Int(std::string_view text, int lo, int hi, int* out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// What is wrong with the line, or "" when it is fine.
std::string TakeLine(std::string_view name, std::string_view value, Settings& s) {
    if (name == "fullscreen") {
        if (value == "yes") {
            s.fullscreen = true;
        } else if (value == "no") {
            s.fullscreen = false;
        } else {
            return "fullscreen is 'yes' or 'no'";
        }
    } else if (name == "window") {
        const std::size_t x = value.find('x');
        // "640x480" splits into 640 and 480. A good width is stored even if the height then fails,
        // which does no harm because ParseSettings drops `s` on any error.
        if (x == std::string_view::npos ||
            !Int(value.substr(0, x), kMinWindowSide, kMaxWindowSide, &s.windowWidth) ||
            !Int(value.substr(x + 1), kMinWindowSide, kMaxWindowSide, &s.windowHeight)) {
            return "window is WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) + " to " +
                   std::to_string(kMaxWindowSide);
        }
    } else if (name == "volume") {
        if (!Int(value, 0, 100, &s.volume)) return "volume is 0 to 100";
    } else if (name == "board") {
        if (!(value.starts_with("http://") || value.starts_with("https://")) ||
            value.size() > kMaxBoardAddress)
            return "board is an address http://... or https://..., at most " +
                   std::to_string(kMaxBoardAddress) + " bytes";
        s.board = value;
    } else if (name == "name") {
        if (value.empty() || value.size() > kMaxPlayerName)
            return "name is the player's name on the board, 1 to " + std::to_string(kMaxPlayerName) +
                   " bytes";
        s.name = value;
    }
    // An unknown name ends here too and counts as fine. A repeated name overwrites the earlier
    // value.
    return "";
}

}  // namespace

SettingsParse ParseSettings(std::string_view text) {
    SettingsParse result;
    Settings s;
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        // When the last line has no '\n', this is one past the size and ends the loop.
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        // Only the first '=' splits, so a value may hold more of them.
        const std::size_t eq = line.find('=');
        std::string why = eq == std::string_view::npos
                              ? "expected 'name = value'"
                              : TakeLine(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), s);
        if (!why.empty()) {
            result.warning = "line " + std::to_string(lineNo) + ": " + why;
            return result;
        }
    }
    // Reached only when no line was refused; until here the result holds the defaults.
    result.settings = s;
    return result;
}

std::string FormatSettings(const Settings& s) {
    std::string text =
        "# Pelmark! remembers these between runs; the game rewrites this file when they change.\n"
        "fullscreen = ";
    text += s.fullscreen ? "yes" : "no";
    // An unset size of 0 x 0 is left out, since TakeLine refuses sides below kMinWindowSide.
    if (s.windowWidth > 0 && s.windowHeight > 0)
        text += "\nwindow = " + std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight);
    text += "\nvolume = " + std::to_string(s.volume) + "\n";
    // Empty values are left out as well: TakeLine would refuse them and the whole file with them.
    if (!s.board.empty()) text += "board = " + s.board + "\n";
    if (!s.name.empty()) text += "name = " + s.name + "\n";
    return text;
}

SettingsParse LoadSettings(const std::string& path) {
    if (path.empty()) return {};
    std::string text;
    std::string why;
    switch (ReadBoundedFile(path, kSettingsFileCap, &text, &why)) {
        case ReadResult::Missing:
            return {};
        case ReadResult::Refused: {
            SettingsParse result;
            result.warning = "cannot be read: " + why;
            return result;
        }
        case ReadResult::Read:
            break;
    }
    return ParseSettings(text);
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
    // A settings file kept elsewhere through a link stays a link: its target is written instead.
    return MakeFolderFor(path, error) &&
           WriteWholeFile(FollowLinks(path), FormatSettings(settings), false, error);
}

}  // namespace platform::detail
