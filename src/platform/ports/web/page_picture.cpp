// The page's "Picture": the game's own pixels (the back buffer holds the last finished frame while
// the game waits for the browser), whatever size the page shows them at.
#include <emscripten.h>

#include <cstdint>

#include "platform/core/core_parts.h"

// Copies the frame as 0xAARRGGBB words into `pixels`, which holds `width` x `height` of them; 0 when
// the game's screen is not that size or not there yet.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_read_frame(std::uint32_t* pixels, int width, int height) {
    using namespace platform::detail;
    if (width != ScreenWidth() || height != ScreenHeight()) return 0;
    return ReadBackBuffer(pixels) ? 1 : 0;
}
