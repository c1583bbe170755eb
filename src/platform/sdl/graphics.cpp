// Images, tiles, primitives and the blend state.
#include "platform/graphics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/internal.h"
#include "platform/sdl/image_table.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_state.h"

namespace platform {
namespace detail {

// Loads pictures into textures behind handles and draws them, together with boxes, circles and
// triangles, on the one SDL renderer. Loading puts an Image (a rectangle on a shared Sheet, or a
// GIF movie with a sheet of its own) into the table returned here. A draw looks the handle up,
// uploads a movie's newest picture if it has changed, sets the texture's blend and copies the
// rectangle. The blend state set by SetBlendMode applies to later images and primitives alike
// until it is changed. A handle the table does not know makes a draw do nothing.
HandleTable<Image>& Images() {
    static HandleTable<Image> table(HandleKind::Image);
    return table;
}

}  // namespace detail

namespace {

using detail::Image;
using detail::Images;
using detail::Sheet;

// The factor counts only in Alpha mode; with None everything draws at 255. SetBlendMode keeps it
// within 0 to 255, which the cast to Uint8 in CurrentAlpha relies on.
struct BlendState {
    BlendMode mode = BlendMode::None;
    int factor = 255;
};

BlendState& Blend() {
    static BlendState blend;
    return blend;
}

// Decoded pictures by resolved path: loading a file twice decodes it once.
std::map<std::string, std::weak_ptr<Sheet>>& SheetCache() {
    // Weak references, so the cache keeps no texture alive: when the last image on a sheet goes,
    // the sheet frees its texture and the entry stays behind expired until the path is loaded
    // again or DestroyAllImages clears the map.
    static std::map<std::string, std::weak_ptr<Sheet>> cache;
    return cache;
}

// Whether every pixel of a picture is fully opaque. Drawing such a picture "transparent" is then the
// same as copying it, which the software renderer does several times faster than blending.
bool IsOpaque(SDL_Surface* surface) {
    // With neither an alpha mask nor a palette the pixels hold no alpha, so the scan is skipped. A
    // palette picture is scanned, because its see-through entries only turn into alpha values in
    // the conversion.
    if (surface->format->Amask == 0 && surface->format->palette == nullptr) return true;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    // When in doubt the answer is no: blending an opaque picture is merely slower, while plainly
    // copying a see-through one would show the pixels meant to be hidden.
    if (argb == nullptr) return false;
    bool opaque = true;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h && opaque; ++y) {
        // The pitch counts bytes and may exceed four times the width, so the row is found by byte
        // offset before the cast to 32-bit pixels.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            // The top byte of an ARGB8888 pixel is its alpha: 0x80FF0000 gives 0x80, and that one
            // pixel settles the answer for the whole picture.
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return opaque;
}

// Gives the sheet for a file, sharing one that some image still holds and decoding the file
// otherwise. Needs the renderer, since textures belong to it; nullptr stands for every failure.
std::shared_ptr<Sheet> LoadSheet(const char* file) {
    SDL_Renderer* renderer = detail::GetRenderer();
    if (renderer == nullptr || file == nullptr) return nullptr;
    const std::string path = detail::ResolveDataPath(file);
    if (path.empty()) return nullptr;
    auto& cache = SheetCache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (std::shared_ptr<Sheet> sheet = it->second.lock()) return sheet;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // Size and opacity are taken from the surface before it is freed; it is freed ahead of the
    // texture check so that the failure path does not leak it.
    const int w = surface->w, h = surface->h;
    const bool opaque = IsOpaque(surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    auto sheet = std::make_shared<Sheet>();
    sheet->texture = texture;
    sheet->width = w;
    sheet->height = h;
    // The name from the first load stays with a shared sheet, so a second name resolving to the
    // same path is traced under the first one.
    sheet->file = file;
    sheet->opaque = opaque;
    cache[path] = sheet;
    return sheet;
}

bool EndsWithGif(std::string_view file) {
    if (file.size() < 4) return false;
    std::string ext(file.substr(file.size() - 4));
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".gif";
}

// Movies bypass the sheet cache: each load gets its own decoder and its own streaming texture, so
// two handles to one file play independently. The sheet's opaque flag stays false, so transparent
// drawing of a movie blends.
Handle LoadMovieImage(const char* file) {
    SDL_Renderer* renderer = detail::GetRenderer();
    if (renderer == nullptr) return kInvalidHandle;
    const std::string path = detail::ResolveDataPath(file);
    if (path.empty()) return kInvalidHandle;
    std::unique_ptr<movie::GifMovie> m = movie::GifMovie::Open(path);
    if (!m) return kInvalidHandle;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             m->Width(), m->Height());
    if (texture == nullptr) return kInvalidHandle;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    auto image = std::make_unique<Image>();
    image->sheet = std::make_shared<Sheet>();
    image->sheet->texture = texture;
    image->sheet->width = m->Width();
    image->sheet->height = m->Height();
    image->sheet->file = file;
    image->source = {0, 0, m->Width(), m->Height()};
    image->movie = std::move(m);
    return Images().Add(std::move(image));
}

// The image ready to draw (a movie's newest picture uploaded), or nullptr for an invalid handle.
Image* DrawableImage(Handle handle) {
    Image* image = Images().Get(handle);
    if (image == nullptr || image->sheet == nullptr || detail::GetRenderer() == nullptr) return nullptr;
    // Uploading happens here and not in TickMovies, so a movie that is not drawn costs no upload,
    // and several pictures passed between two draws cost one. The version starts at the largest
    // 64-bit value, which makes the first draw upload.
    if (image->movie && image->movie->PictureVersion() != image->uploadedVersion) {
        SDL_UpdateTexture(image->sheet->texture, nullptr, image->movie->Pixels(), image->movie->Width() * 4);
        image->uploadedVersion = image->movie->PictureVersion();
    }
    return image;
}

void TraceDraw(const Image& image, const char* at, int x, int y, double scale) {
    if (!trace::OpEnabled("draw_image")) return;
    trace::Event("draw_image")
        .Str("file", image.sheet->file)
        .Int("tile", image.tile)
        .Str("at", at)
        .Int("x", x)
        .Int("y", y)
        .Num("scale", scale);
}

// Primitives take the current blend: none draws the colour as it is, alpha mixes it by the factor.
void PreparePrimitive(SDL_Renderer* renderer, Colour colour) {
    // The alpha comes from the blend factor; the top byte of the colour is ignored.
    const bool blend = Blend().mode == BlendMode::Alpha;
    SDL_SetRenderDrawBlendMode(renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                           detail::CurrentAlpha());
}

}  // namespace

// Each part is clamped before it is shifted, so an out-of-range value cannot spill into its
// neighbour: (300, -5, 16) gives 0xFFFF0010.
Colour MakeColour(int r, int g, int b) {
    const auto c = [](int v) { return static_cast<Colour>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

Handle LoadImage(const char* file) {
    if (file == nullptr) return kInvalidHandle;
    if (EndsWithGif(file)) return LoadMovieImage(file);
    std::shared_ptr<Sheet> sheet = LoadSheet(file);
    if (!sheet) return kInvalidHandle;
    auto image = std::make_unique<Image>();
    image->source = {0, 0, sheet->width, sheet->height};
    image->sheet = std::move(sheet);
    return Images().Add(std::move(image));
}

// Cuts the first count tiles from a grid, row by row, all sharing one sheet. It is all or nothing:
// 0 with every handle set, or -1, and once out and count are valid a failure leaves out filled
// with kInvalidHandle.
int LoadTiles(const char* file, int count, int columns, int rows, int tileW, int tileH, Handle* out) {
    if (out == nullptr || count <= 0) return -1;
    std::fill(out, out + count, kInvalidHandle);
    if (columns <= 0 || rows <= 0 || tileW <= 0 || tileH <= 0 || count > columns * rows) return -1;
    std::shared_ptr<Sheet> sheet = LoadSheet(file);
    if (!sheet) return -1;
    // The grid must lie wholly inside the picture, or the last tiles would read beyond it; a
    // larger picture is accepted and the rest goes unused.
    if (columns * tileW > sheet->width || rows * tileH > sheet->height) return -1;
    for (int i = 0; i < count; ++i) {
        auto image = std::make_unique<Image>();
        image->sheet = sheet;
        // With 4 columns of 32 by 32 tiles, tile 5 is column 1, row 1, so its corner is (32, 32).
        image->source = {(i % columns) * tileW, (i / columns) * tileH, tileW, tileH};
        image->tile = i;
        out[i] = Images().Add(std::move(image));
        if (out[i] == kInvalidHandle) {
            // A handle could not be had: the tiles already added are taken out again, so the
            // caller has nothing to release.
            for (int j = 0; j < i; ++j) Images().Remove(out[j]);
            std::fill(out, out + count, kInvalidHandle);
            return -1;
        }
    }
    return 0;
}

void DrawImage(int x, int y, Handle handle, bool transparent) {
    Image* image = DrawableImage(handle);
    if (image == nullptr) return;
    TraceDraw(*image, "corner", x, y, 1.0);
    SDL_Texture* texture = image->sheet->texture;
    // An opaque picture is copied even when transparency is asked for; Alpha mode still blends it,
    // because ApplyBlend checks the mode as well.
    detail::ApplyBlend(texture, transparent && !image->sheet->opaque);
    const SDL_Rect dst{x, y, image->source.w, image->source.h};
    SDL_RenderCopy(detail::GetRenderer(), texture, &image->source, &dst);
}

// Draws the picture with its middle at (x, y), turned by angle in radians. The call is traced
// before the scale is checked, so a rejected draw still shows in the trace.
void DrawImageCentred(int x, int y, double scale, double angle, Handle handle, bool transparent,
                      bool flipped) {
    Image* image = DrawableImage(handle);
    if (image == nullptr) return;
    TraceDraw(*image, "centre", x, y, scale);
    // A scale that is not a finite, sane number (a drop showing 0 asks for an infinite one) draws
    // nothing rather than a picture the size of the universe.
    if (!std::isfinite(scale) || std::abs(scale) > 1000.0 || !std::isfinite(angle)) return;
    SDL_Texture* texture = image->sheet->texture;
    detail::ApplyBlend(texture, transparent && !image->sheet->opaque);
    const float w = static_cast<float>(image->source.w * scale);
    const float h = static_cast<float>(image->source.h * scale);
    const SDL_FRect dst{x - w / 2.0f, y - h / 2.0f, w, h};
    if (angle == 0.0 && !flipped) {
        // The plain scaled copy covering every pixel the picture touches: no seam against shapes drawn
        // at whole pixels beside it (the title's closing iris), and cheaper than the rotating path.
        const int left = static_cast<int>(std::floor(dst.x));
        // Rounding outwards can add a pixel: a width of 33 centred on 100 spans 83.5 to 116.5, so
        // the copy starts at 83 and is 34 wide.
        const int top = static_cast<int>(std::floor(dst.y));
        const SDL_Rect whole{left, top, static_cast<int>(std::ceil(dst.x + w)) - left,
                             static_cast<int>(std::ceil(dst.y + h)) - top};
        SDL_RenderCopy(detail::GetRenderer(), texture, &image->source, &whole);
        return;
    }
    // SDL wants degrees, and a null centre makes it turn the picture about the middle of dst.
    SDL_RenderCopyExF(detail::GetRenderer(), texture, &image->source, &dst, angle * 180.0 / M_PI, nullptr,
                      flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled) {
    SDL_Renderer* renderer = detail::GetRenderer();
    if (renderer == nullptr) return;
    // Corners may come in either order. The larger coordinate is left out: from 10 to 20 covers
    // pixels 10 to 19, and equal coordinates draw nothing.
    const SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    if (rect.w == 0 || rect.h == 0) return;
    PreparePrimitive(renderer, colour);
    if (filled) {
        SDL_RenderFillRect(renderer, &rect);
    } else {
        SDL_RenderDrawRect(renderer, &rect);
    }
}

void DrawCircle(int x, int y, int radius, Colour colour, bool filled, int thickness) {
    SDL_Renderer* renderer = detail::GetRenderer();
    if (renderer == nullptr || radius < 0) return;
    PreparePrimitive(renderer, colour);
    // One run of pixels per row, so blended circles have no overlapping seams.
    const int inner = filled ? -1 : radius - std::max(thickness, 1);
    std::vector<SDL_Rect> runs;
    runs.reserve(static_cast<std::size_t>(2 * radius + 1) * 2);
    for (int dy = -radius; dy <= radius; ++dy) {
        // Half the row's width from Pythagoras: for radius 2 the rows from top to bottom are 1, 5,
        // 5, 5 and 1 pixels wide.
        const int outerHalf =
            static_cast<int>(std::lround(std::sqrt(static_cast<double>(radius) * radius - dy * dy)));
        if (inner < 0 || std::abs(dy) > inner) {
            runs.push_back({x - outerHalf, y + dy, 2 * outerHalf + 1, 1});
        } else {
            const int innerHalf =
                static_cast<int>(std::lround(std::sqrt(static_cast<double>(inner) * inner - dy * dy)));
            // A row through the hole has two runs. With radius 5 and thickness 2 the middle row
            // has halves 5 and 3, giving two pixels from x - 5 and two from x + 4.
            const int width = outerHalf - innerHalf;
            if (width <= 0) continue;
            runs.push_back({x - outerHalf, y + dy, width, 1});
            runs.push_back({x + innerHalf + 1, y + dy, width, 1});
        }
    }
    SDL_RenderFillRects(renderer, runs.data(), static_cast<int>(runs.size()));
}

void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour, bool filled) {
    SDL_Renderer* renderer = detail::GetRenderer();
    if (renderer == nullptr) return;
    PreparePrimitive(renderer, colour);
    if (!filled) {
        const SDL_Point points[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
        SDL_RenderDrawLines(renderer, points, 4);
        return;
    }
    // SDL_RenderGeometry colours by vertex and ignores the draw colour, so colour and alpha are
    // given again here; the blend mode set by PreparePrimitive does apply.
    const SDL_Color c{static_cast<Uint8>((colour >> 16) & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                      static_cast<Uint8>(colour & 0xFF), detail::CurrentAlpha()};
    const SDL_Vertex v[3] = {
        {{static_cast<float>(x1), static_cast<float>(y1)}, c, {0, 0}},
        {{static_cast<float>(x2), static_cast<float>(y2)}, c, {0, 0}},
        {{static_cast<float>(x3), static_cast<float>(y3)}, c, {0, 0}},
    };
    SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
}

void SetBlendMode(BlendMode mode, int factor) {
    // Any mode but Alpha is stored as None, so the rest of the code has two cases to handle.
    Blend().mode = mode == BlendMode::Alpha ? BlendMode::Alpha : BlendMode::None;
    Blend().factor = std::clamp(factor, 0, 255);
}

// One release call for all kinds of handle: the kind read from the handle picks the table that
// owns it. Gives -1 for an unknown kind or an image the table does not hold.
int ReleaseHandle(Handle handle) {
    switch (KindOf(handle)) {
        case HandleKind::Image:
            return Images().Remove(handle) ? 0 : -1;
        case HandleKind::Sound:
            return detail::ReleaseSoundHandle(handle);
        case HandleKind::Font:
            return detail::ReleaseFontHandle(handle);
        default:
            return -1;
    }
}

void ReleaseAllImages() {
    trace::Emit("release_all_images");
    // The blend state survives this, unlike in DestroyAllImages.
    Images().Clear();
}

int GetImageSize(Handle handle, int* width, int* height) {
    const Image* image = Images().Get(handle);
    if (image == nullptr) return -1;
    // The size of the source rectangle, so a tile reports its own size and not its sheet's. Either
    // pointer may be null.
    if (width) *width = image->source.w;
    if (height) *height = image->source.h;
    return 0;
}

namespace detail {

// Set before each image copy because the texture is shared: another tile of the same sheet may
// have been drawn with other settings. With mode None, transparent blends by the pixels' own alpha
// at full strength.
void ApplyBlend(SDL_Texture* texture, bool transparent) {
    const bool alpha = Blend().mode == BlendMode::Alpha;
    SDL_SetTextureBlendMode(texture, alpha || transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, CurrentAlpha());
    SDL_SetTextureColorMod(texture, 255, 255, 255);
}

Uint8 CurrentAlpha() {
    return Blend().mode == BlendMode::Alpha ? static_cast<Uint8>(Blend().factor) : 255;
}

// Moves every movie on, drawn or not; the new pictures reach their textures at the next draw.
void TickMovies() {
    Images().ForEach([](Handle, Image& image) {
        if (image.movie) image.movie->Tick();
    });
}

// Call while the renderer still exists, since SDL destroys a renderer's textures with it and the
// sheets free theirs here.
void DestroyAllImages() {
    Images().Clear();
    SheetCache().clear();
    Blend() = BlendState{};
}

}  // namespace detail
}  // namespace platform
