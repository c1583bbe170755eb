// Linux and the browser: the window system (or the page) scales windows itself, or the player sizes
// the window; the game opens at its own size.
#include "platform/core/backend.h"

namespace platform::detail {

double FirstWindowScale(int, int) {
    return 1.0;
}

}  // namespace platform::detail
