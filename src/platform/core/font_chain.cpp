/*
 * Builds a font from its spec, opens the faces of its chain only as they are needed, and renders a
 * text with the face that covers it best. MakeFont only finds the files; OpenFirstFace and
 * FaceForText do the opening, and RenderTextPicture draws with the face FaceForText chose. Open
 * faces are taken with TakeFace and handed to KeepFace when the font dies, so a ChainFace pointer
 * must not outlive its Font.
 */
#include "platform/core/font_chain.h"

#include <atomic>
#include <utility>

#include "platform/core/font_probe.h"
#include "platform/core/utf8.h"

namespace platform::detail {
namespace {

// Shared by all fonts, which may be rendering on different threads, hence atomic.
std::atomic<std::size_t> renderCount{0};

bool OpenChainFace(const Font& font, ChainFace& face) {
    if (face.opened) return face.fill != nullptr;
    // Set before the attempt, so a face that failed is not tried again for every text.
    face.opened = true;
    // Thickness 7 and above is bold: the family's bold file where it has one, else emboldened.
    const bool embolden = font.look.bold && !face.file.bold;
    face.fillKey = FaceKey{face.file.path, font.look.size, embolden, 0};
    face.fill = TakeFace(face.fillKey);
    if (face.fill == nullptr) return false;
    if (font.look.edged) {
        // Differs from the fill's key only in the last field. If this face fails to open, the fill
        // still counts as opened and edge stays nullptr.
        face.edgeKey = FaceKey{face.file.path, font.look.size, embolden, 1};
        face.edge = TakeFace(face.edgeKey);
    }
    return true;
}

int MissingGlyphs(BackendFace* face, const std::vector<char32_t>& codepoints) {
    int missing = 0;
    for (char32_t cp : codepoints) {
        // Control characters such as line breaks have no glyph to miss, so they don't count
        // against a face.
        if (cp >= 0x20 && !HasGlyph(face, cp)) ++missing;
    }
    return missing;
}

}  // namespace

FontLook LookOf(const FontSpec& spec) {
    FontLook look;
    look.size = spec.size;
    look.bold = spec.thickness >= 7;
    look.antialias = spec.type == kFontAntialias || spec.type == kFontAntialiasEdge;
    look.edged = spec.type == kFontEdge || spec.type == kFontAntialiasEdge;
    return look;
}

std::string FontIdentity(const FontSpec& spec) {
    const FontLook look = LookOf(spec);
    // Size 24, thickness 8, antialiased with an edge, in "Meiryo" gives "24bae:Meiryo". A null
    // face and an empty one read the same.
    return std::to_string(look.size) + (look.bold ? "b" : "") + (look.antialias ? "a" : "") +
           (look.edged ? "e" : "") + ":" + (spec.face != nullptr ? spec.face : "");
}

Font::~Font() {
    for (ChainFace& f : faces) {
        // Faces never opened, and edges of plain fonts, are passed as nullptr.
        KeepFace(std::move(f.fillKey), f.fill);
        KeepFace(std::move(f.edgeKey), f.edge);
    }
}

std::unique_ptr<Font> MakeFont(const FontSpec& spec) {
    if (spec.size <= 0) return nullptr;
    auto font = std::make_unique<Font>();
    font->look = LookOf(spec);
    font->identity = FontIdentity(spec);
    for (FontFile& file : ResolveFace(spec.face, font->look.bold)) {
        ChainFace added;
        added.file = std::move(file);
        font->faces.push_back(std::move(added));
    }
    return font;
}

bool OpenFirstFace(Font& font) {
    for (ChainFace& f : font.faces) {
        if (OpenChainFace(font, f)) return true;
    }
    return false;
}

// The first face of the chain with a glyph for every character; failing that, the one that
// lacks the fewest. Never draws empty boxes where another installed face has the glyphs.
ChainFace* FaceForText(Font& font, const std::string& text, int* missing) {
    const std::vector<char32_t> codepoints = DecodeUtf8(text);
    ChainFace* best = nullptr;
    int bestMissing = 0;
    for (ChainFace& face : font.faces) {
        if (!OpenChainFace(font, face)) continue;
        const int lacking = MissingGlyphs(face.fill, codepoints);
        // Strictly fewer, so a tie goes to the earlier face: with 3, 1 and 1 characters lacking,
        // the second face is chosen.
        if (best == nullptr || lacking < bestMissing) {
            best = &face;
            bestMissing = lacking;
        }
        // Stopping here leaves the remaining fallbacks unopened.
        if (lacking == 0) break;
    }
    // Also 0 when no face opened; only the nullptr result tells that apart.
    if (missing != nullptr) *missing = bestMissing;
    return best;
}

bool RenderTextPicture(Font& font, const std::string& text, std::uint32_t colour, TextPicture* out) {
    ChainFace* face = FaceForText(font, text, nullptr);
    if (face == nullptr) return false;
    raster::Picture picture;
    int offset = 0;
    if (!RenderText(face->fill, font.look.edged ? face->edge : nullptr, text, colour, font.look.antialias,
                    &picture, &offset)) {
        return false;
    }
    // `out` is written only once rendering has succeeded; a failure leaves it as it was.
    out->picture = std::make_shared<raster::Picture>(std::move(picture));
    out->offset = offset;
    ++renderCount;
    return true;
}

std::size_t TextRenderCount() {
    return renderCount;
}

}  // namespace platform::detail
