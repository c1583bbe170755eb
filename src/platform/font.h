#pragma once
#include "platform/graphics.h"

namespace platform {

enum FontType {
    kFontDefault = -1,  // the platform's default: plain
    kFontPlain = 0,
    kFontEdge = 1,  // plain with an outline
    kFontAntialias = 2,
    kFontAntialiasEdge = 3,  // anti-aliased with an outline of the default size (1 px, black)
};
// face: nullptr or "" for the default face. Thickness 0..9 (6 is the default weight).
Handle CreateFont(const char* face, int size, int thickness, int type);
// printf-style text with its top-left corner at (x, y). Text is UTF-8.
void DrawFormattedText(int x, int y, Colour colour, Handle font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void ReleaseAllFonts();

}  // namespace platform
