// Windows: the programs are per-monitor DPI aware (their manifest), so the window's sizes are the
// display's own pixels and the scale the player chose in Display settings is the game's to apply.
#include <SDL.h>

#include "platform/core/backend.h"

namespace platform::detail {

double DisplayScale() {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // The window opens centred on the first display; Windows' 100 % is 96 dots per inch.
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || hdpi < 96.0f) return 1.0;
    return hdpi / 96.0;
}

}  // namespace platform::detail
