#pragma once
// Images, primitives, blending and colours. Image handles also name movies (a ".gif" file
// loads as an image whose picture is the movie; see movie.h).
#include <cstdint>

#include "platform/handle.h"

namespace platform {

using Colour = std::uint32_t;  // 0xAARRGGBB, alpha always 255
Colour MakeColour(int r, int g, int b);

Handle LoadImage(const char* file);
// Cuts the picture into `count` tiles of tileW x tileH, numbered row by row from the top left,
// `columns` to a row. Writes `count` handles to `out` (all -1 on failure). 0 on success, -1 on failure.
int LoadTiles(const char* file, int count, int columns, int rows, int tileW, int tileH, Handle* out);

void DrawImage(int x, int y, Handle image, bool transparent);
// Centred at (x, y), scaled and rotated by `angle` radians (clockwise on screen, y down).
void DrawImageCentred(int x, int y, double scale, double angle, Handle image, bool transparent, bool flipped);
// Corners in either order; the area covered is [min, max) in both axes.
void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled);
void DrawCircle(int x, int y, int radius, Colour colour, bool filled, int thickness = 1);
void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour, bool filled);

enum class BlendMode { None = 0, Alpha = 1 };
// factor is clamped to 0..255.
void SetBlendMode(BlendMode mode, int factor);

// Releases a handle of any kind (image, movie, sound or font). Unknown handles are ignored.
int ReleaseHandle(Handle handle);
void ReleaseAllImages();

// Size of an image in pixels; -1 for an invalid handle.
int GetImageSize(Handle image, int* width, int* height);

}  // namespace platform
