#pragma once
// SDL surfaces (decoded picture files, rendered text) become memory pictures here.
#include "platform/raster/picture.h"

struct SDL_Surface;

namespace platform::detail {

// A copy of an SDL surface of any format as a memory picture (empty on failure). The surface stays
// the caller's.
raster::Picture PictureFromSurface(SDL_Surface* surface);

}  // namespace platform::detail
