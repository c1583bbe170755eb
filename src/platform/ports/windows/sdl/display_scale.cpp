// Windows: the programs are per-monitor DPI aware (their manifest), so the window's sizes are the
// display's own pixels and the scale the player chose in Display settings is the game's to apply.
#include <SDL.h>

#include <algorithm>

#include "platform/core/backend.h"

namespace platform::detail {

double FirstWindowScale(int width, int height) {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // The window opens centred on the first display; Windows' 100 % is 96 dots per inch.
    if (width <= 0 || height <= 0 || SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || hdpi <= 96.0f)
        return 1.0;
    double scale = hdpi / 96.0;
    // 200 % on a laptop's 1920x1080 would give a window taller than the screen: as large as fits
    // beside the task bar, with room for the title bar (about 30 pixels at 100 %).
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const double fit =
            std::min(static_cast<double>(usable.w) / width, (usable.h - 30.0 * scale) / height);
        scale = std::max(1.0, std::min(scale, fit));
    }
    return scale;
}

}  // namespace platform::detail
