// Fonts and text: face names resolved to installed fonts, text rendered with SDL_ttf into
// cached pictures.
#include "platform/font.h"

#include <SDL_ttf.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/font_cache.h"
#include "platform/core/font_files.h"
#include "platform/core/font_probe.h"
#include "platform/core/handle_table.h"
#include "platform/jobs/background_jobs.h"
#include "platform/sdl/open_faces.h"
#include "platform/sdl/surface_picture.h"

namespace platform {
namespace {

struct Face {
    detail::FontFile file;
    bool opened = false;  // tried to open (fill stays nullptr if that failed)
    TTF_Font* fill = nullptr;
    TTF_Font* edge = nullptr;  // the same face with a 1-pixel outline, for the edged types
    detail::FaceKey fillKey, edgeKey;
};

struct Font {
    // Fonts made the same way draw the same pictures: the cache knows a font by this.
    std::string identity;
    int size = 0;
    bool bold = false;
    bool antialias = false;
    bool edged = false;
    std::vector<Face> faces;  // the face asked for first, then its fallbacks

    ~Font() {
        for (Face& f : faces) {
            detail::KeepFace(std::move(f.fillKey), f.fill);
            detail::KeepFace(std::move(f.edgeKey), f.edge);
        }
    }
};

HandleTable<Font>& Fonts() {
    static HandleTable<Font> table(HandleKind::Font);
    return table;
}

// Texts are rendered on the game thread and, made ahead, in the background: this lock is held
// over the cache and the texts being made ahead.
std::mutex& TextsMutex() {
    static std::mutex mutex;
    return mutex;
}
detail::TextCache& Cache() {
    static detail::TextCache cache(detail::kTextCacheEntries, 16u << 20);
    return cache;
}
// Texts queued to be made ahead and not yet in the cache, by their cache key.
std::unordered_map<std::string, std::shared_ptr<detail::BackgroundJob>>& TextsAhead() {
    static std::unordered_map<std::string, std::shared_ptr<detail::BackgroundJob>> ahead;
    return ahead;
}
std::atomic<std::size_t> renderCount{0};

bool EnsureTtf() {
    return TTF_WasInit() != 0 || TTF_Init() == 0;
}

bool OpenFace(const Font& font, Face& face) {
    if (face.opened) return face.fill != nullptr;
    face.opened = true;
    // Thickness 7 and above is bold: the family's bold file where it has one, else emboldened.
    const int style = font.bold && !face.file.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    face.fillKey = detail::FaceKey{face.file.path, font.size, style, 0};
    face.fill = detail::TakeFace(face.fillKey);
    if (face.fill == nullptr) return false;
    if (font.edged) {
        face.edgeKey = detail::FaceKey{face.file.path, font.size, style, 1};
        face.edge = detail::TakeFace(face.edgeKey);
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

// The text's picture: from the cache, made ahead (waited for if it is being made), or rendered now.
bool TextPictureFor(Font& font, Colour colour, const std::string& text, detail::TextPicture* out) {
    std::shared_ptr<detail::BackgroundJob> ahead;
    {
        std::lock_guard lock(TextsMutex());
        if (const detail::TextPicture* cached = Cache().Find(font.identity, colour, text)) {
            *out = *cached;
            return true;
        }
        const auto queued = TextsAhead().find(detail::TextCache::Key(font.identity, colour, text));
        if (queued != TextsAhead().end()) ahead = queued->second;
    }
    if (ahead != nullptr) {
        ahead->Finish();  // here, now, unless the background has started it
        std::lock_guard lock(TextsMutex());
        if (const detail::TextPicture* cached = Cache().Find(font.identity, colour, text)) {
            *out = *cached;
            return true;
        }
    }
    if (!RenderText(font, text, colour, out)) return false;
    std::lock_guard lock(TextsMutex());
    Cache().Insert(font.identity, colour, text, *out);
    return true;
}

void DrawText(Font& font, int x, int y, Colour colour, const std::string& text) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || text.empty()) return;
    detail::TextPicture picture;
    if (!TextPictureFor(font, colour, text, &picture)) return;
    const raster::Picture& p = *picture.picture;
    canvas->Blit(p.View(), {0, 0, p.Width(), p.Height()}, x - picture.offset, y - picture.offset,
                 detail::CurrentAlpha(), true);
}

// Fonts made the same way draw the same pictures (thickness matters only as bold or not).
std::string FontIdentity(const FontSpec& spec) {
    const bool bold = spec.thickness >= 7;
    const bool antialias = spec.type == kFontAntialias || spec.type == kFontAntialiasEdge;
    const bool edged = spec.type == kFontEdge || spec.type == kFontAntialiasEdge;
    return std::to_string(spec.size) + (bold ? "b" : "") + (antialias ? "a" : "") + (edged ? "e" : "") + ":" +
           (spec.face != nullptr ? spec.face : "");
}

// A font as `spec` makes it, its faces not opened yet; nullptr for a size below 1. Any thread.
std::unique_ptr<Font> MakeFont(const FontSpec& spec) {
    if (spec.size <= 0) return nullptr;
    auto font = std::make_unique<Font>();
    font->size = spec.size;
    font->bold = spec.thickness >= 7;
    font->antialias = spec.type == kFontAntialias || spec.type == kFontAntialiasEdge;
    font->edged = spec.type == kFontEdge || spec.type == kFontAntialiasEdge;
    font->identity = FontIdentity(spec);
    for (detail::FontFile& file : detail::ResolveFace(spec.face, font->bold)) {
        Face added;
        added.file = std::move(file);
        font->faces.push_back(std::move(added));
    }
    return font;
}

// The face asked for opens now; its fallbacks only when a text needs them. False if none opens.
bool OpenFirstFace(Font& font) {
    for (Face& f : font.faces) {
        if (OpenFace(font, f)) return true;
    }
    return false;
}

// A FontSpec that owns its face name, for work queued for later.
struct OwnedSpec {
    std::string face;
    FontSpec spec;
    explicit OwnedSpec(const FontSpec& from)
        : face(from.face != nullptr ? from.face : ""), spec{nullptr, from.size, from.thickness, from.type} {}
    FontSpec Get() const { return FontSpec{face.c_str(), spec.size, spec.thickness, spec.type}; }
};

}  // namespace

Handle CreateFont(const char* face, int size, int thickness, int type) {
    if (size <= 0 || !EnsureTtf()) return kInvalidHandle;
    std::unique_ptr<Font> font = MakeFont(FontSpec{face, size, thickness, type});
    if (font == nullptr || !OpenFirstFace(*font)) return kInvalidHandle;
    return Fonts().Add(std::move(font));
}

void PrepareFont(const FontSpec& spec) {
    if (spec.size <= 0 || !EnsureTtf()) return;
    detail::RunInBackground(std::make_shared<detail::BackgroundJob>(
        [owned = OwnedSpec(spec)] {
            // Opened and let go at once: the faces stay kept for the font made like it.
            if (std::unique_ptr<Font> font = MakeFont(owned.Get())) OpenFirstFace(*font);
        },
        "opening a font ahead"));
}

void PrepareText(const FontSpec& spec, Colour colour, const char* text) {
    if (text == nullptr || *text == '\0' || spec.size <= 0 || !EnsureTtf()) return;
    const std::string identity = FontIdentity(spec);
    const std::string key = detail::TextCache::Key(identity, colour, text);
    std::lock_guard lock(TextsMutex());
    if (Cache().Contains(identity, colour, text) || TextsAhead().count(key) != 0) return;
    auto job = std::make_shared<detail::BackgroundJob>(
        [owned = OwnedSpec(spec), colour, text = std::string(text), key] {
            std::unique_ptr<Font> font = MakeFont(owned.Get());
            detail::TextPicture made;
            const bool rendered = font != nullptr && RenderText(*font, text, colour, &made);
            std::lock_guard lock(TextsMutex());
            if (rendered) Cache().Insert(font->identity, colour, text, std::move(made));
            TextsAhead().erase(key);
        },
        "rendering a text ahead");
    TextsAhead().emplace(key, job);
    detail::RunInBackground(job);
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
    DrawText(*font, x, y, colour, text);
}

void ReleaseAllFonts() {
    {
        std::lock_guard lock(TextsMutex());
        Cache().Clear();
        TextsAhead().clear();
    }
    Fonts().Clear();
    detail::CloseKeptFaces();
}

namespace detail {

int ReleaseFontHandle(Handle font) {
    if (Fonts().Get(font) == nullptr) return -1;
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
    std::lock_guard lock(TextsMutex());
    return Cache().Count();
}
std::size_t TextRenderCount() {
    return renderCount;
}

}  // namespace detail
}  // namespace platform
