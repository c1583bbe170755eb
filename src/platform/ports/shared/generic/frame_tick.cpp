// The system gives no ticks of its own: the loop's timer paces.
#include "platform/core/port.h"

namespace platform::detail {

bool WaitForSystemFrameTick() {
    return false;
}

}  // namespace platform::detail
