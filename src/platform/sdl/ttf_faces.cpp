// Font files opened, measured and drawn with SDL_ttf: the back end's part of text (core/backend.h).
#include <SDL_ttf.h>

#include <cmath>
#include <mutex>

#include "platform/core/backend.h"
#include "platform/sdl/surface_picture.h"

namespace platform::detail {

struct BackendFace {
    TTF_Font* font;
};

namespace {

// FreeType lets faces be opened and closed by one thread at a time: held by every TTF_OpenFont and
// TTF_CloseFont, whichever thread makes a font.
std::mutex& OpeningMutex() {
    static std::mutex mutex;
    return mutex;
}

// The game's size is the height of a line of text in pixels; fonts differ in how much of the
// em square their line takes, so the point size is corrected to make the line that tall.
TTF_Font* OpenSized(const std::string& path, int size) {
    TTF_Font* face = nullptr;
    {
        std::lock_guard lock(OpeningMutex());
        face = TTF_OpenFont(path.c_str(), size);
    }
    if (face == nullptr) return nullptr;
    const int height = TTF_FontHeight(face);
    if (height > 0 && height != size) {
        const int corrected = static_cast<int>(std::lround(static_cast<double>(size) * size / height));
        if (corrected > 0) TTF_SetFontSize(face, corrected);
    }
    return face;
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

}  // namespace

bool StartTextLibrary() {
    return TTF_WasInit() != 0 || TTF_Init() == 0;
}

BackendFace* OpenFace(const std::string& path, int size, bool embolden, int outline) {
    TTF_Font* face = OpenSized(path, size);
    if (face == nullptr) return nullptr;
    TTF_SetFontStyle(face, embolden ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    if (outline != 0) TTF_SetFontOutline(face, outline);
    return new BackendFace{face};
}

void CloseFace(BackendFace* face) {
    if (face == nullptr) return;
    {
        std::lock_guard lock(OpeningMutex());
        TTF_CloseFont(face->font);
    }
    delete face;
}

bool HasGlyph(BackendFace* face, char32_t codepoint) {
    return TTF_GlyphIsProvided32(face->font, codepoint) != 0;
}

void TextSize(BackendFace* face, const std::string& text, int* width, int* height) {
    *width = *height = 0;
    TTF_SizeUTF8(face->font, text.c_str(), width, height);
}

bool RenderText(BackendFace* face, BackendFace* edge, const std::string& text, std::uint32_t colour,
                bool antialias, raster::Picture* out, int* offset) {
    const SDL_Color fillColour{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                               static_cast<Uint8>(colour), 255};
    SDL_Surface* picture = RenderPlain(face->font, text, fillColour, antialias);
    if (picture == nullptr) return false;
    *offset = 0;
    if (edge != nullptr) {
        // The black outline first, the letters over it, one pixel in from its corner.
        SDL_Surface* outline = RenderPlain(edge->font, text, SDL_Color{0, 0, 0, 255}, antialias);
        if (outline != nullptr) {
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_Rect at{1, 1, picture->w, picture->h};
            SDL_BlitSurface(picture, nullptr, outline, &at);
            SDL_FreeSurface(picture);
            picture = outline;
            *offset = 1;
        }
    }
    *out = PictureFromSurface(picture);
    SDL_FreeSurface(picture);
    return true;
}

}  // namespace platform::detail
