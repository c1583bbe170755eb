#pragma once
// Every path in the game is a UTF-8 string, on every system: the programs' arguments, the data
// directories, the player's folder. The C library's calls (fopen, stat) and SDL take such strings as
// they are (on Windows the programs' manifest makes UTF-8 their code page). std::filesystem alone
// reads a plain string in a narrow encoding of its own, which on Windows is never UTF-8, so the game
// hands it paths only through these two functions.
#include <filesystem>
#include <string>

namespace platform {

// The UTF-8 `path` as std::filesystem's path.
std::filesystem::path FilePath(const std::string& path);
// `path` as UTF-8.
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace platform
