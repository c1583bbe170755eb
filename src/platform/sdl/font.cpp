// Fonts and text: face names resolved to installed fonts, text rendered with SDL_ttf into
// cached pictures.
#include "platform/font.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_state.h"
#include "platform/font_cache.h"
#include "platform/font_face.h"
#include "platform/font_probe.h"
#include "platform/handle_table.h"
#include "platform/internal.h"
#include "platform/sdl/surface_picture.h"

namespace platform {
namespace {

// An opened face: its file, the size asked for, its style and outline.
struct FaceKey {
    std::string path;
    int size = 0;
    int style = 0;
    int outline = 0;
    bool operator==(const FaceKey&) const = default;
};

// Opening a face reads its file's tables: milliseconds for the big CJK fonts, in the frame in which
// a scene starts. Faces of released fonts stay open, up to a few, for the next font that asks for
// the same face at the same size and style (the scenes make the same fonts on every visit).
constexpr std::size_t kSpareFaces = 8;

std::list<std::pair<FaceKey, TTF_Font*>>& SpareFaces() {
    static std::list<std::pair<FaceKey, TTF_Font*>> spare;
    return spare;
}

void CloseSpareFaces() {
    for (auto& [key, font] : SpareFaces()) TTF_CloseFont(font);
    SpareFaces().clear();
}

void KeepSpareFace(FaceKey key, TTF_Font* font) {
    if (font == nullptr) return;
    auto& spare = SpareFaces();
    spare.emplace_front(std::move(key), font);
    while (spare.size() > kSpareFaces) {
        TTF_CloseFont(spare.back().second);
        spare.pop_back();
    }
}

TTF_Font* TakeSpareFace(const FaceKey& key) {
    auto& spare = SpareFaces();
    for (auto it = spare.begin(); it != spare.end(); ++it) {
        if (it->first == key) {
            TTF_Font* font = it->second;
            spare.erase(it);
            return font;
        }
    }
    return nullptr;
}

struct Face {
    detail::FontFile file;
    bool opened = false;  // tried to open (fill stays nullptr if that failed)
    TTF_Font* fill = nullptr;
    TTF_Font* edge = nullptr;  // the same face with a 1-pixel outline, for the edged types
    FaceKey fillKey, edgeKey;
};

struct Font {
    int size = 0;
    bool bold = false;
    bool antialias = false;
    bool edged = false;
    std::vector<Face> faces;  // the face asked for first, then its fallbacks

    ~Font() {
        for (Face& f : faces) {
            KeepSpareFace(std::move(f.fillKey), f.fill);
            KeepSpareFace(std::move(f.edgeKey), f.edge);
        }
    }
};

HandleTable<Font>& Fonts() {
    static HandleTable<Font> table(HandleKind::Font);
    return table;
}

detail::TextCache& Cache() {
    static detail::TextCache cache(detail::kTextCacheEntries, 16u << 20);
    return cache;
}
std::size_t renderCount = 0;

bool EnsureTtf() {
    return TTF_WasInit() != 0 || TTF_Init() == 0;
}

// The game's size is the height of a line of text in pixels; fonts differ in how much of the
// em square their line takes, so the point size is corrected to make the line that tall.
TTF_Font* OpenSized(const std::string& path, int size) {
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font == nullptr) return nullptr;
    const int height = TTF_FontHeight(font);
    if (height > 0 && height != size) {
        const int corrected = static_cast<int>(std::lround(static_cast<double>(size) * size / height));
        if (corrected > 0) TTF_SetFontSize(font, corrected);
    }
    return font;
}

// The face at the game's size with this style and outline: a spare one, or opened now.
TTF_Font* OpenStyled(const FaceKey& key) {
    if (TTF_Font* spare = TakeSpareFace(key)) return spare;
    TTF_Font* font = OpenSized(key.path, key.size);
    if (font == nullptr) return nullptr;
    TTF_SetFontStyle(font, key.style);
    if (key.outline != 0) TTF_SetFontOutline(font, key.outline);
    return font;
}

bool OpenFace(const Font& font, Face& face) {
    if (face.opened) return face.fill != nullptr;
    face.opened = true;
    // Thickness 7 and above is bold: the family's bold file where it has one, else emboldened.
    const int style = font.bold && !face.file.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    face.fillKey = FaceKey{face.file.path, font.size, style, 0};
    face.fill = OpenStyled(face.fillKey);
    if (face.fill == nullptr) return false;
    if (font.edged) {
        face.edgeKey = FaceKey{face.file.path, font.size, style, 1};
        face.edge = OpenStyled(face.edgeKey);
    }
    return true;
}

std::vector<Uint32> DecodeUtf8(const std::string& text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + length > text.size()) length = 1;
        Uint32 cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

int MissingGlyphs(TTF_Font* font, const std::vector<Uint32>& codepoints) {
    int missing = 0;
    for (Uint32 cp : codepoints) {
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, cp)) ++missing;
    }
    return missing;
}

// The first face of the chain with a glyph for every character; failing that, the one that
// lacks the fewest. Never draws empty boxes where another installed face has the glyphs.
Face* FaceForText(Font& font, const std::string& text, int* missingOut) {
    const std::vector<Uint32> codepoints = DecodeUtf8(text);
    Face* best = nullptr;
    int bestMissing = 0;
    for (Face& face : font.faces) {
        if (!OpenFace(font, face)) continue;
        const int missing = MissingGlyphs(face.fill, codepoints);
        if (best == nullptr || missing < bestMissing) {
            best = &face;
            bestMissing = missing;
        }
        if (missing == 0) break;
    }
    if (missingOut != nullptr) *missingOut = bestMissing;
    return best;
}

SDL_Surface* RenderPlain(TTF_Font* font, const std::string& text, SDL_Color colour, bool antialias) {
    SDL_Surface* rendered = antialias ? TTF_RenderUTF8_Blended(font, text.c_str(), colour)
                                      : TTF_RenderUTF8_Solid(font, text.c_str(), colour);
    if (rendered == nullptr) return nullptr;
    // One pixel format for everything, with the solid renderer's colour key turned into alpha.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    return converted;
}

bool RenderText(Font& font, const std::string& text, Colour colour, detail::TextPicture* out) {
    Face* face = FaceForText(font, text, nullptr);
    if (face == nullptr) return false;
    const SDL_Color fillColour{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                               static_cast<Uint8>(colour), 255};
    SDL_Surface* picture = RenderPlain(face->fill, text, fillColour, font.antialias);
    if (picture == nullptr) return false;
    int offset = 0;
    if (font.edged && face->edge != nullptr) {
        // The black outline first, the letters over it, one pixel in from its corner.
        SDL_Surface* edge = RenderPlain(face->edge, text, SDL_Color{0, 0, 0, 255}, font.antialias);
        if (edge != nullptr) {
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_Rect at{1, 1, picture->w, picture->h};
            SDL_BlitSurface(picture, nullptr, edge, &at);
            SDL_FreeSurface(picture);
            picture = edge;
            offset = 1;
        }
    }
    out->picture = std::make_shared<raster::Picture>(detail::PictureFromSurface(picture));
    out->offset = offset;
    SDL_FreeSurface(picture);
    ++renderCount;
    return true;
}

void DrawText(Handle fontHandle, Font& font, int x, int y, Colour colour, const std::string& text) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || text.empty()) return;
    const detail::TextPicture* picture = Cache().Find(fontHandle, colour, text);
    if (picture == nullptr) {
        detail::TextPicture made;
        if (!RenderText(font, text, colour, &made)) return;
        picture = Cache().Insert(fontHandle, colour, text, made);
    }
    const raster::Picture& p = *picture->picture;
    canvas->Blit(p.View(), {0, 0, p.Width(), p.Height()}, x - picture->offset, y - picture->offset,
                 detail::CurrentAlpha(), true);
}

}  // namespace

Handle CreateFont(const char* face, int size, int thickness, int type) {
    if (size <= 0 || !EnsureTtf()) return kInvalidHandle;
    auto font = std::make_unique<Font>();
    font->size = size;
    font->bold = thickness >= 7;
    font->antialias = type == kFontAntialias || type == kFontAntialiasEdge;
    font->edged = type == kFontEdge || type == kFontAntialiasEdge;
    for (detail::FontFile& file : detail::ResolveFace(face, font->bold)) {
        Face added;
        added.file = std::move(file);
        font->faces.push_back(std::move(added));
    }
    // The face asked for opens now; its fallbacks only when a text needs them.
    bool any = false;
    for (Face& f : font->faces) {
        if (OpenFace(*font, f)) {
            any = true;
            break;
        }
    }
    if (!any) return kInvalidHandle;
    return Fonts().Add(std::move(font));
}

void DrawFormattedText(int x, int y, Colour colour, Handle fontHandle, const char* format, ...) {
    Font* font = Fonts().Get(fontHandle);
    if (font == nullptr || format == nullptr) return;
    char small[512];
    std::va_list args;
    std::va_list again;  // for a text longer than `small`
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else if (length >= 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    if (length < 0) return;
    if (trace::OpEnabled("draw_text")) trace::Event("draw_text").Str("text", text).Int("x", x).Int("y", y);
    DrawText(fontHandle, *font, x, y, colour, text);
}

void ReleaseAllFonts() {
    Cache().Clear();
    Fonts().Clear();
    CloseSpareFaces();
}

namespace detail {

int ReleaseFontHandle(Handle font) {
    if (Fonts().Get(font) == nullptr) return -1;
    Cache().ForgetFont(font);
    Fonts().Remove(font);
    return 0;
}

bool ProbeText(Handle fontHandle, const char* text, TextFace* out) {
    Font* font = Fonts().Get(fontHandle);
    if (font == nullptr || text == nullptr) return false;
    int missing = 0;
    Face* face = FaceForText(*font, text, &missing);
    if (face == nullptr) return false;
    out->path = face->file.path;
    out->missingGlyphs = missing;
    out->width = out->height = 0;
    TTF_SizeUTF8(face->fill, text, &out->width, &out->height);
    return true;
}

std::size_t CachedTextCount() {
    return Cache().Count();
}
std::size_t TextRenderCount() {
    return renderCount;
}

}  // namespace detail
}  // namespace platform
