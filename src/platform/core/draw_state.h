#pragma once
// The drawing state the platform's parts share (graphics.cpp keeps it). Not for game code.
#include <cstdint>

#include "platform/raster/canvas.h"

namespace platform::detail {

// The 480x640 back buffer every drawing operation goes into; nullptr before Start.
raster::Canvas* GetCanvas();
// The current blend: whether pictures mix with what is under them even where they are solid, and
// the factor (0..255, 255 when blending is off) that their alpha and shapes' colours are taken by.
bool BlendingOn();
int CurrentAlpha();

// One presented frame of movie time for every movie image.
void TickMovies();
// Frees every image (shutdown: before the renderer goes).
void DestroyAllImages();

}  // namespace platform::detail
