// The page's canvas is the window: always there, and by default the page copies the frames to it
// itself (platform/ports/web/present.cpp says why).
#include <SDL.h>

#include "platform/sdl/sdl_parts.h"
#include "platform/ports/web/web_platform.h"

namespace platform::detail {

Uint32 SystemWindowFlags() {
    return 0;
}

bool PagePresentsFrames() {
    return web::PagePresentsFrames();
}

void PresentOnPage(raster::Canvas& frame) {
    web::PresentFrame(frame);
}

}  // namespace platform::detail
