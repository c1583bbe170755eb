// Images, tiles, primitives and the blend state, drawn into the back buffer on the CPU.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/core_parts.h"
#include "platform/core/fonts.h"
#include "platform/core/image_table.h"
#include "platform/core/movie_ahead.h"
#include "platform/core/picture_file.h"
#include "platform/core/port.h"
#include "platform/raster/blend_rows.h"
#include "platform/raster/resample.h"

namespace platform {
namespace detail {

// Every image goes through this one table, whether whole picture, tile or movie. Handles of
// another kind and released ones come back from Get as nullptr.
HandleTable<Image>& Images() {
    static HandleTable<Image> table(HandleKind::Image);
    return table;
}

}  // namespace detail

namespace {

using detail::Image;
using detail::Images;
using detail::Sheet;

// Smooth copies kept per sheet; a sheet drawn at more sizes than this starts its copies afresh.
constexpr std::size_t kScaledBytesPerSheet = 8u << 20;
// Tiles (the drops, fragments and splashes, drawn at the same few sizes all game long) drawn scaled
// are copied smoothly at that size once. Whole pictures (the closing iris, a new size every frame)
// and anything larger than this are stretched as they are drawn.
constexpr int kMaxScaledCopyArea = 256 * 256;

// `factor` counts only while `mode` is Alpha; read it through CurrentAlpha(), which gives 255 in
// the other mode.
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
    static std::map<std::string, std::weak_ptr<Sheet>> cache;
    return cache;
}

std::shared_ptr<Sheet> LoadSheet(const char* file) {
    if (detail::GetCanvas() == nullptr || file == nullptr) return nullptr;
    detail::WaitForGameFile(file);
    const std::string path = detail::ResolveDataPath(file);
    if (path.empty()) return nullptr;
    auto& cache = SheetCache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (std::shared_ptr<Sheet> sheet = it->second.lock()) return sheet;
    }
    std::shared_ptr<detail::PictureFile> picture = detail::OpenPictureFile(path);
    if (!picture) return nullptr;
    auto sheet = std::make_shared<Sheet>();
    sheet->width = picture->Width();
    sheet->height = picture->Height();
    sheet->picture = std::move(picture);
    sheet->file = file;
    cache[path] = sheet;
    return sheet;
}

// The case of the ending does not matter: "DROP.GIF" counts as a movie. The lambda takes unsigned
// char because tolower is undefined for negative values, which a plain char can hold.
bool EndsWithGif(std::string_view file) {
    if (file.size() < 4) return false;
    std::string ext(file.substr(file.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".gif";
}

// The movie in `file` given to `image`, which keeps no movie if the file cannot be read.
void OpenMovieInto(Image& image, const char* file) {
    const std::string path = detail::ResolveDataPath(file);
    if (path.empty()) return;
    std::unique_ptr<movie::GifMovie> m = detail::OpenMovie(path);
    if (!m) return;
    image.sheet->width = m->Width();
    image.sheet->height = m->Height();
    image.source = {0, 0, m->Width(), m->Height()};
    image.movie = std::move(m);
}

// A movie is opened when it is loaded. The page brings some files after the game has begun: a movie
// whose file is still on its way (a mission clear's, shown only after a clear) is opened where it is
// first played, drawn or measured, and only that moment waits for it.
Handle LoadMovieImage(const char* file) {
    if (detail::GetCanvas() == nullptr || file == nullptr) return kInvalidHandle;
    auto image = std::make_unique<Image>();
    image->sheet = std::make_shared<Sheet>();
    image->sheet->file = file;
    if (detail::GameFilePresent(file)) {
        OpenMovieInto(*image, file);
        if (!image->movie) return kInvalidHandle;
    } else {
        image->moviePending = true;
    }
    return Images().Add(std::move(image));
}

}  // namespace

namespace detail {

Image* UsedImage(Handle handle) {
    Image* image = Images().Get(handle);
    if (image == nullptr || !image->moviePending) return image;
    const std::string file = image->sheet->file;
    WaitForGameFile(file.c_str());
    image = Images().Get(handle);  // the wait polls the system: look again
    if (image == nullptr || !image->moviePending) return image;
    image->moviePending = false;
    OpenMovieInto(*image, file.c_str());
    if (image->movie) return image;
    // Unreadable when it came: as a movie that cannot be opened at its loading, no image at all.
    Images().Remove(handle);
    return nullptr;
}

}  // namespace detail

namespace {

// Whether the movie's picture on show is solid throughout, found out once for each picture.
bool MovieSolid(Image& image) {
    const std::uint64_t version = image.movie->PictureVersion();
    if (!image.solidKnown || image.solidVersion != version) {
        image.solid =
            raster::AllSolid(image.movie->Pixels(), static_cast<std::size_t>(image.movie->Width()) *
                                                        static_cast<std::size_t>(image.movie->Height()));
        image.solidKnown = true;
        image.solidVersion = version;
    }
    return image.solid;
}

// The pixels an image draws from: its sheet's picture, or a movie's current picture (solid ones,
// as the game's are, are then copied whole rather than mixed or copied pixel by pixel).
raster::PixelView ViewOf(Image& image) {
    if (image.movie) {
        const std::uint64_t version = image.movie->PictureVersion();
        if (image.stamp == 0 || image.stampVersion != version) {
            image.stamp = raster::NewPictureStamp();
            image.stampVersion = version;
        }
        raster::PixelView view{image.movie->Pixels(), image.movie->Width(), image.movie->Height(),
                               image.movie->Width()};
        view.opaque = MovieSolid(image);
        view.stamp = image.stamp;
        return view;
    }
    const raster::Picture* picture = image.sheet->picture ? image.sheet->picture->Get() : nullptr;
    return picture != nullptr ? picture->View() : raster::PixelView{};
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

// A picture drawn "transparent" mixes by its own alpha; blending on mixes everything by the factor.
bool Mixes(bool transparent) {
    return transparent || detail::BlendingOn();
}

// The smooth copy of an image at w x h, made the first time it is asked for.
const raster::Picture* ScaledCopy(Image& image, const raster::PixelView& view, int w, int h) {
    Sheet& sheet = *image.sheet;
    const Sheet::ScaledKey key{image.source.x, image.source.y, image.source.w, image.source.h, w, h};
    // The key holds the source rectangle as well as the size, since all tiles of a file share this
    // map.
    if (auto it = sheet.scaled.find(key); it != sheet.scaled.end()) return &it->second;
    raster::Picture copy = raster::Resample(view, image.source, w, h);
    if (copy.Width() == 0) return nullptr;
    // The map is emptied before the new copy goes in, which ends every pointer returned earlier
    // for this sheet. Use the result at once and do not keep it over another call.
    if (sheet.scaledBytes + copy.Bytes() > kScaledBytesPerSheet) {
        sheet.scaled.clear();
        sheet.scaledBytes = 0;
    }
    // The bytes must be counted before the next line moves the copy into the map.
    sheet.scaledBytes += copy.Bytes();
    return &sheet.scaled.emplace(key, std::move(copy)).first->second;
}

}  // namespace

// Packs an opaque colour as 0xAARRGGBB, each part held to 0..255 so that it cannot spill into its
// neighbour: (300, 128, -5) becomes 0xFFFF8000.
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
    // The size is read before the next line moves the sheet pointer away.
    image->source = {0, 0, sheet->width, sheet->height};
    image->sheet = std::move(sheet);
    return Images().Add(std::move(image));
}

// All or nothing: either all `count` handles are valid and the result is 0, or it is -1. The
// handles are cleared before the other checks, so after a failed load they name nothing; only a
// null `out` or a count below 1 leaves the array untouched.
int LoadTiles(const char* file, int count, int columns, int rows, int tileW, int tileH, Handle* out) {
    if (out == nullptr || count <= 0) return -1;
    std::fill(out, out + count, kInvalidHandle);
    if (columns <= 0 || rows <= 0 || tileW <= 0 || tileH <= 0 || count > columns * rows) return -1;
    std::shared_ptr<Sheet> sheet = LoadSheet(file);
    if (!sheet) return -1;
    // The grid may be smaller than the sheet but must not reach past its edge, as the source
    // rectangles below are not checked again.
    if (columns * tileW > sheet->width || rows * tileH > sheet->height) return -1;
    for (int i = 0; i < count; ++i) {
        auto image = std::make_unique<Image>();
        image->sheet = sheet;
        // Tiles are numbered along each row, then down. With 4 columns of 32 x 32 tiles, tile 6 is
        // column 2 of row 1, so its source starts at (64, 32).
        image->source = {(i % columns) * tileW, (i / columns) * tileH, tileW, tileH};
        image->tile = i;
        out[i] = Images().Add(std::move(image));
        if (out[i] == kInvalidHandle) {
            // The handle table is full: the tiles already added are released, so the caller is not
            // left with half a set.
            for (int j = 0; j < i; ++j) Images().Remove(out[j]);
            std::fill(out, out + count, kInvalidHandle);
            return -1;
        }
    }
    return 0;
}

void DrawImage(int x, int y, Handle handle, bool transparent) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr) return;
    Image* image = detail::UsedImage(handle);
    if (image == nullptr) return;
    TraceDraw(*image, "corner", x, y, 1.0);
    if (detail::RulesOnly()) return;
    const bool mix = Mixes(transparent);
    canvas->Blit(ViewOf(*image), image->source, x, y, detail::CurrentAlpha(), mix);
}

void DrawImageCentred(int x, int y, double scale, double angle, Handle handle, bool transparent,
                      bool flipped) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr) return;
    Image* image = detail::UsedImage(handle);
    if (image == nullptr) return;
    TraceDraw(*image, "centre", x, y, scale);
    if (detail::RulesOnly()) return;
    // A scale that is not a finite, sane number (a drop showing 0 asks for an infinite one) draws
    // nothing rather than a picture the size of the universe.
    if (!std::isfinite(scale) || std::abs(scale) > 1000.0 || !std::isfinite(angle)) return;
    const bool mix = Mixes(transparent);
    const raster::PixelView view = ViewOf(*image);
    const double w = image->source.w * scale, h = image->source.h * scale;
    const int alpha = detail::CurrentAlpha();
    if (angle != 0.0 || flipped || scale < 0) {
        canvas->BlitRotated(view, image->source, x, y, w, h, angle, flipped, alpha, mix);
        return;
    }
    // Unturned, the picture covers every pixel it touches: no seam against shapes drawn at whole
    // pixels beside it (the title's closing iris).
    const double left = x - w / 2, top = y - h / 2;
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    const raster::IntRect to{x0, y0, static_cast<int>(std::ceil(left + w)) - x0,
                             static_cast<int>(std::ceil(top + h)) - y0};
    if (to.w <= 0 || to.h <= 0) return;
    if (to.w == image->source.w && to.h == image->source.h) {
        canvas->Blit(view, image->source, to.x, to.y, alpha, mix);
        return;
    }
    if (image->tile >= 0 && view.pixels != nullptr && to.w * to.h <= kMaxScaledCopyArea) {
        if (const raster::Picture* copy = ScaledCopy(*image, view, to.w, to.h)) {
            canvas->Blit(copy->View(), {0, 0, to.w, to.h}, to.x, to.y, alpha, mix);
            return;
        }
    }
    canvas->BlitScaled(view, image->source, to, alpha, mix);
}

void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || detail::RulesOnly()) return;
    const raster::IntRect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    if (rect.w == 0 || rect.h == 0) return;
    const int alpha = detail::CurrentAlpha();
    if (filled) {
        canvas->FillRect(rect, colour, alpha);
        return;
    }
    // The outline inside the area, each pixel once.
    canvas->FillRect({rect.x, rect.y, rect.w, 1}, colour, alpha);
    if (rect.h > 1) canvas->FillRect({rect.x, rect.y + rect.h - 1, rect.w, 1}, colour, alpha);
    if (rect.h > 2) {
        canvas->FillRect({rect.x, rect.y + 1, 1, rect.h - 2}, colour, alpha);
        if (rect.w > 1) canvas->FillRect({rect.x + rect.w - 1, rect.y + 1, 1, rect.h - 2}, colour, alpha);
    }
}

void DrawCircle(int x, int y, int radius, Colour colour, bool filled, int thickness) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || radius < 0 || detail::RulesOnly()) return;
    const int alpha = detail::CurrentAlpha();
    // One run of pixels per row, so blended circles have no overlapping seams.
    const int inner = filled ? -1 : radius - std::max(thickness, 1);
    const int top = std::max(-radius, -y), bottom = std::min(radius, canvas->Height() - 1 - y);
    for (int dy = top; dy <= bottom; ++dy) {
        const int outerHalf =
            static_cast<int>(std::lround(std::sqrt(static_cast<double>(radius) * radius - dy * dy)));
        if (inner < 0 || std::abs(dy) > inner) {
            canvas->FillRect({x - outerHalf, y + dy, 2 * outerHalf + 1, 1}, colour, alpha);
        } else {
            const int innerHalf =
                static_cast<int>(std::lround(std::sqrt(static_cast<double>(inner) * inner - dy * dy)));
            const int width = outerHalf - innerHalf;
            if (width <= 0) continue;
            canvas->FillRect({x - outerHalf, y + dy, width, 1}, colour, alpha);
            canvas->FillRect({x + innerHalf + 1, y + dy, width, 1}, colour, alpha);
        }
    }
}

void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour, bool filled) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || detail::RulesOnly()) return;
    const int alpha = detail::CurrentAlpha();
    if (filled) {
        canvas->FillTriangle(x1, y1, x2, y2, x3, y3, colour, alpha);
        return;
    }
    canvas->DrawLine(x1, y1, x2, y2, colour, alpha);
    canvas->DrawLine(x2, y2, x3, y3, colour, alpha);
    canvas->DrawLine(x3, y3, x1, y1, colour, alpha);
}

// Any mode but Alpha is stored as None. The factor is clamped and kept even then, but has no
// effect until a call sets Alpha.
void SetBlendMode(BlendMode mode, int factor) {
    Blend().mode = mode == BlendMode::Alpha ? BlendMode::Alpha : BlendMode::None;
    Blend().factor = std::clamp(factor, 0, 255);
}

// The kind is read from the handle's own bits, which picks the table to ask. 0 gives kind 0 and -1
// gives kind 7, so both fall to the default and release nothing.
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

// Handles held by the game turn invalid, since Clear moves each used slot on to its next
// generation. The blend state stays as it is, unlike in DestroyAllImages.
void ReleaseAllImages() {
    trace::Emit("release_all_images");
    Images().Clear();
}

int GetImageSize(Handle handle, int* width, int* height) {
    const Image* image = detail::UsedImage(handle);
    if (image == nullptr) return -1;
    if (width) *width = image->source.w;
    if (height) *height = image->source.h;
    return 0;
}

namespace detail {

bool BlendingOn() {
    return Blend().mode == BlendMode::Alpha;
}

// With blending off this is 255 whatever factor was set last, so drawing calls can pass it on
// without looking at the mode.
int CurrentAlpha() {
    return Blend().mode == BlendMode::Alpha ? Blend().factor : 255;
}

void TickMovies() {
    Images().ForEach([](Handle, Image& image) {
        if (image.movie) image.movie->Tick();
    });
}

// Also resets what ReleaseAllImages leaves: the expired cache entries and the blend state.
void DestroyAllImages() {
    Images().Clear();
    SheetCache().clear();
    Blend() = BlendState{};
}

}  // namespace detail
}  // namespace platform
