#pragma once
// What the SDL parts of the platform share. Only files under platform/sdl include this.
#include <SDL.h>

namespace platform::detail {

// The renderer drawing into the 480x640 back buffer; nullptr before Start.
SDL_Renderer* GetRenderer();
// Applies the current blend mode and factor to a texture about to be drawn (transparent or not).
void ApplyBlend(SDL_Texture* texture, bool transparent);
// The current blend factor as an alpha 0..255 (255 when blending is off), for primitives.
Uint8 CurrentAlpha();

}  // namespace platform::detail
