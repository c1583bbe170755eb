// The game's files are all there from the start: nothing to wait for.
#include "platform/core/port.h"

namespace platform::detail {

bool AllGameFilesPresent() {
    return true;
}

bool GameFilePresent(const char*) {
    return true;
}

void WaitForGameFiles() {}

}  // namespace platform::detail
