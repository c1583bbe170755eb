#pragma once
// A smooth copy of part of a picture at another size, for pictures drawn smaller or larger than
// they are over and over (the drops, the fragments): made once, then copied one to one each frame.
#include "platform/raster/canvas.h"
#include "platform/raster/picture.h"

namespace platform::raster {

// Each new pixel is the average of the source area it covers, weighted by how much of each source
// pixel falls inside, with colours weighted by their alpha so see-through edges stay clean.
Picture Resample(const PixelView& src, IntRect from, int width, int height);

}  // namespace platform::raster
