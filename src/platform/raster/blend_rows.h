#pragma once
// The inner loops of drawing: one row of pixels at a time. Every frame runs through these, so they
// are written without branches for the compiler to vectorise, and built for several processor
// generations where the toolchain can choose among them when the game starts.
#include <cstdint>

namespace platform::raster {

// out[i] = in[i] mixed over out[i] by in[i]'s alpha times mod256 (0..256). Exact at both ends: a
// see-through pixel leaves out[i] as it was, a solid one at mod256 256 replaces it.
void BlendRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mod256);
// A solid colour mixed over out[0..n) by a256 (0..256).
void MixColourRow(std::uint32_t* out, int n, std::uint32_t colour, std::uint32_t a256);

}  // namespace platform::raster
