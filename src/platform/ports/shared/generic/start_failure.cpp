// What went wrong is on stderr, which reaches the player's terminal or the system's log.
#include "platform/core/port.h"

namespace platform::detail {

void ShowStartFailure(const std::string&) {}

}  // namespace platform::detail
