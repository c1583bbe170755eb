#pragma once
// What the real game remembers between runs: fullscreen or windowed, the window's size and the
// master volume; and what the player wrote there for the world score board (its address, the
// player's name), which the game keeps as written. A small text file of "name = value" lines in the
// user's configuration folder.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

struct Settings {
    bool fullscreen = false;
    // The windowed size the player left the window at; 0 x 0 until the player sizes it: the
    // game's own size, grown by the display's scale.
    int windowWidth = 0;
    int windowHeight = 0;
    int volume = 100;  // percent
    // The world score board the game plays for ("" for none), and the player's name on it.
    std::string board{};
    std::string name{};

    bool operator==(const Settings&) const = default;
};

struct SettingsParse {
    Settings settings;    // the defaults when the text is damaged
    std::string warning;  // empty when the text was sound; else the line and what is wrong
};

// Pure function of the text. Any damaged line makes the whole file count as damaged: defaults
// and a warning, never half of one file and half of the defaults. Unknown names are skipped (a
// newer game may write more).
SettingsParse ParseSettings(std::string_view text);
std::string FormatSettings(const Settings& settings);

// Reads the file; a missing file is the defaults without a warning.
SettingsParse LoadSettings(const std::string& path);
// Writes a temporary file of its own beside the file (beside its target when the file is a link)
// and renames it over, so a crash leaves the old file or the new one,
// never part of one. Creates the folder. False with a reason on failure.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);

inline constexpr int kMinWindowSide = 120;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr std::size_t kMaxBoardAddress = 2000;
inline constexpr std::size_t kMaxPlayerName = 200;  // bytes; the board says which names it takes

}  // namespace platform::detail
