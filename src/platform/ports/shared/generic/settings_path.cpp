// Systems without a convention of their own (Windows, the browser's page) keep the settings in the
// folder the back end has for the player's files.
#include "platform/core/backend.h"
#include "platform/core/port.h"

namespace platform::detail {

std::string SettingsPath() {
    std::string unused;
    const std::string folder = UserDataFolder(&unused);
    return folder.empty() ? std::string() : folder + "settings.ini";
}

}  // namespace platform::detail
