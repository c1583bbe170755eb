/*
 * Forwards a few jobs about the player's files to the core: finding the user's data folder,
 * reading the remembered board, copying the running recording's text and writing a private file.
 * It keeps no state, so the settings are loaded again at each call.
 */
#include "platform/harness/player_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/backend.h"
#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/core/settings.h"
#include "platform/core/whole_file.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"

namespace platform {

std::string PlayerFolder(std::string* error) {
    return detail::UserDataFolder(error);
}

RememberedBoard BoardInSettings() {
    const detail::SettingsParse parse = detail::LoadSettings(detail::SettingsPath());
    return RememberedBoard{parse.settings.board, parse.settings.name};
}

bool ReplaySoFar(std::string* text) {
    return detail::RecorderSoFar(text);
}

// The folder is made first, and the && skips the write when that fails.
bool WritePrivateFile(const std::string& path, const std::string& text, std::string* why) {
    return detail::MakeFolderFor(path, why) && detail::WriteWholeFile(path, text, true, why);
}

}  // namespace platform
