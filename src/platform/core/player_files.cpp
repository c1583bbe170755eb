#include "platform/harness/player_files.h"

#include "platform/core/backend.h"
#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/core/settings.h"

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

}  // namespace platform
