#pragma once
// The inner loops of drawing: one row of pixels at a time. Every frame runs through these, so they
// are written without branches for the compiler to vectorise, and built for several processor
// generations where the toolchain can choose among them when the game starts.
#include <cstddef>
#include <cstdint>

namespace platform::raster {

// out[i] = in[i] mixed over out[i] by in[i]'s alpha times mod256 (0..256). Exact at both ends: a
// see-through pixel leaves out[i] as it was, a solid one at mod256 256 replaces it.
void BlendRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mod256);
// in[0..n) onto out made opaque: a plain copy for solid pixels. A loop of its own rather than
// memcpy, which costs a call for every short run (in the page, where it is not inlined, the most).
void CopyRowOpaque(std::uint32_t* out, const std::uint32_t* in, int n);
// A solid colour mixed over out[0..n) by a256 (0..256).
void MixColourRow(std::uint32_t* out, int n, std::uint32_t colour, std::uint32_t a256);
// in[0..n) as the bytes red, green, blue, 255 each (a browser canvas' order): 0xFFBBGGRR words.
void ToCanvasBytes(std::uint32_t* out, const std::uint32_t* in, std::size_t n);
// Whether every one of the n pixels has alpha 255.
bool AllSolid(const std::uint32_t* pixels, std::size_t n);

}  // namespace platform::raster
