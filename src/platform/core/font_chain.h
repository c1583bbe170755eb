#pragma once
// A font as the game makes it: how it draws and its chain of faces (the face asked for, then its
// fallbacks), each opened when a text first needs it; and a text's picture rendered with it. A font
// belongs to one thread at a time: the handle table's fonts to the game thread, a font made ahead
// to the job making it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/core/font_cache.h"
#include "platform/core/font_files.h"
#include "platform/core/kept_faces.h"
#include "platform/font.h"

namespace platform::detail {

// What of a FontSpec shows in the pictures: thickness counts only as bold or not.
struct FontLook {
    int size = 0;
    bool bold = false;
    bool antialias = false;
    bool edged = false;
};
FontLook LookOf(const FontSpec& spec);
// Fonts made the same way draw the same pictures: the text cache knows a font by this.
std::string FontIdentity(const FontSpec& spec);

// A FontSpec that owns its face name, for work queued for later.
struct OwnedFontSpec {
    std::string face;
    FontSpec spec;
    explicit OwnedFontSpec(const FontSpec& from)
        : face(from.face != nullptr ? from.face : ""), spec{nullptr, from.size, from.thickness, from.type} {}
    FontSpec Get() const { return FontSpec{face.c_str(), spec.size, spec.thickness, spec.type}; }
};

struct ChainFace {
    FontFile file;
    bool opened = false;  // tried to open (fill stays nullptr if that failed)
    BackendFace* fill = nullptr;
    BackendFace* edge = nullptr;  // the same face with a 1-pixel outline, for the edged types
    FaceKey fillKey, edgeKey;
};

struct Font {
    std::string identity;
    FontLook look;
    std::vector<ChainFace> faces;  // the face asked for first, then its fallbacks

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // Its faces stay open for the next font made like it.
    ~Font();
};

// A font as `spec` makes it, its faces not opened yet; nullptr for a size below 1. Any thread.
std::unique_ptr<Font> MakeFont(const FontSpec& spec);
// The face asked for opens now; its fallbacks only when a text needs them. False if none opens.
bool OpenFirstFace(Font& font);
// The face that draws `text`, and how many of its characters that face lacks; nullptr when no face
// of the chain opens.
ChainFace* FaceForText(Font& font, const std::string& text, int* missing);
// `text` rendered as `font` draws it in `colour`. False when nothing renders.
bool RenderTextPicture(Font& font, const std::string& text, std::uint32_t colour, TextPicture* out);

}  // namespace platform::detail
