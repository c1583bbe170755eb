// The notice is on stderr, which reaches the player's terminal, the system's log or the page's console.
#include "platform/core/port.h"

namespace platform::detail {

void ShowMissingData(const std::string&, const std::string&) {}

}  // namespace platform::detail
