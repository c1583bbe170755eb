// Linux keeps settings where the XDG base directories say: $XDG_CONFIG_HOME/pelmark/settings.ini,
// ~/.config when that is unset or not an absolute path (XDG says a relative one is to be ignored).
#include <cstdlib>

#include "platform/core/port.h"

namespace platform::detail {

std::string SettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pelmark/settings.ini";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/pelmark/settings.ini";
    return "";
}

}  // namespace platform::detail
