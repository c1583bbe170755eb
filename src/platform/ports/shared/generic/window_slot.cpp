// The window manager (or the page) places the window: nothing to count.
#include "platform/core/port.h"

namespace platform::detail {

int TakeWindowSlot() {
    return 0;
}

}  // namespace platform::detail
