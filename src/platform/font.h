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

// How a font is made (CreateFont's arguments), for making its parts ahead of the scene that makes it.
struct FontSpec {
    const char* face;
    int size;
    int thickness;
    int type;
};
inline Handle CreateFont(const FontSpec& spec) {
    return CreateFont(spec.face, spec.size, spec.thickness, spec.type);
}
// Opens, in the background, the faces a font made as `spec` asks for first, so that making it does
// not wait for its font files.
void MakeFontAhead(const FontSpec& spec);
// Renders `text`, in the background, as a font made as `spec` draws it in `colour`, so that its first
// draw does not. A draw that comes first renders it itself (or waits for the background if it has
// started); either way the picture is the same. Rendered texts are kept for every font made the same
// way, released or not, the least recently drawn going first.
void MakeTextAhead(const FontSpec& spec, Colour colour, const char* text);

}  // namespace platform
