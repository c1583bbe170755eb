// The null back end's text: faces that open on any font file without reading it, have a glyph for
// every character and draw none. Sizes keep the contract's rules, so layouts and the font chain
// behave as with real faces: a line is `size` pixels tall, each character half as wide (a bold one
// a pixel wider), and an outline grows the text by its width on every side.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::detail {

struct BackendFace {
    int size;
    bool embolden;
    int outline;
};

namespace {

int Characters(const std::string& text) {
    int count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

bool StartTextLibrary() {
    return true;
}

BackendFace* OpenFace(const std::string& path, int size, bool embolden, int outline) {
    if (path.empty() || size <= 0 || outline < 0) return nullptr;
    return new BackendFace{size, embolden, outline};
}

void CloseFace(BackendFace* face) {
    delete face;
}

bool HasGlyph(BackendFace*, char32_t) {
    return true;
}

void TextSize(BackendFace* face, const std::string& text, int* width, int* height) {
    const int advance = (face->size + 1) / 2 + (face->embolden ? 1 : 0);
    *width = Characters(text) * advance + (text.empty() ? 0 : 2 * face->outline);
    *height = face->size + 2 * face->outline;
}

bool RenderText(BackendFace* face, BackendFace* edge, const std::string& text, std::uint32_t, bool,
                raster::Picture* out, int* offset) {
    int width = 0, height = 0;
    TextSize(edge != nullptr ? edge : face, text, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Letters drawn as nothing, on transparency, at the size they would take.
    *out = raster::Picture(width, height,
                           std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0u));
    *offset = edge != nullptr ? 1 : 0;
    return true;
}

}  // namespace platform::detail
