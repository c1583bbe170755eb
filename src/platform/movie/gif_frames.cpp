// GIF frames composed the way browsers show them: only the two pictures, a copy of the area a
// "restore previous" frame covers and one row of colour indices are ever held.
#include "platform/movie/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/movie/gif_lines.h"
#include "platform/raster/pixel_order.h"

namespace platform::movie {
namespace {

// Movies are drawn on a 480x640 screen: a picture far larger than that is a damaged file, and each
// picture change would touch all of it.
constexpr long long kMaxPixels = 1024LL * 1024LL;

PictureRect Union(const PictureRect& a, const PictureRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

int InterlacedRow(int i, int height) {
    // Pass 1 every 8th row from 0, pass 2 every 8th from 4, pass 3 every 4th from 2, pass 4 every 2nd
    // from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (i < rows) return kStart[pass] + i * kStep[pass];
        i -= rows;
    }
    return 0;
}

// A row of a frame with a transparent index: a transparent pixel shows what lies below. The game's
// movies change little from one picture to the next, so most of each row is that index: it is
// passed over eight pixels at a time.
void DrawOver(std::uint32_t* dst, const GifPixelType* src, int n, GifPixelType skip,
              const std::uint32_t* palette) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
    const std::uint64_t skipAll = kEveryByte * skip;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, src + x, sizeof eight);
        if (eight == skipAll) continue;
        for (int i = x; i < x + 8; ++i) {
            if (src[i] != skip) dst[i] = palette[src[i]];
        }
    }
    for (; x < n; ++x) {
        if (src[x] != skip) dst[x] = palette[src[x]];
    }
}

}  // namespace

GifFrames::GifFrames() = default;

GifFrames::~GifFrames() {
    Close();
}

void GifFrames::Close() {
    if (gif_) {
        int error = 0;
        DGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
}

bool GifFrames::Open(const std::string& path) {
    Close();
    path_ = path;
    trouble_.clear();
    picture_ = 0;
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (!gif_) {
        const char* why = GifErrorString(error);
        trouble_ = std::string("not a GIF movie") + (why ? std::string(" (") + why + ")" : "");
        return false;
    }
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    if (width_ <= 0 || height_ <= 0 || static_cast<long long>(width_) * height_ > kMaxPixels) {
        trouble_ = "a screen of " + std::to_string(width_) + " x " + std::to_string(height_) +
                   " pixels, more than the 1024 x 1024 a movie may have";
        Close();
        return false;
    }
    shown_.assign(static_cast<std::size_t>(width_) * height_, 0u);
    next_ = shown_;
    stale_ = {};
    pendingDisposal_ = DISPOSAL_UNSPECIFIED;
    reading_ = {};
    restarting_ = false;
    return true;
}

GifFrames::Decoded GifFrames::Restart(const std::atomic<bool>& cancel) {
    for (;;) {
        if (std::optional<Decoded> decoded = StepRestart(std::numeric_limits<int>::max(), cancel))
            return *decoded;
    }
}

std::optional<GifFrames::Decoded> GifFrames::StepRestart(int rows, const std::atomic<bool>& cancel) {
    if (!restarting_) {
        EnsureSpare();
        Close();
        int error = 0;
        gif_ = DGifOpenFileName(path_.c_str(), &error);
        reading_ = {};
        picture_ = 0;
        if (!gif_ || gif_->SWidth != width_ || gif_->SHeight != height_) return Fail("gone or changed");
        std::fill(next_.begin(), next_.end(), 0u);
        stale_ = {};  // not the picture on show: a clear one to start from
        pendingDisposal_ = DISPOSAL_UNSPECIFIED;
        restarting_ = true;
    }
    std::optional<Decoded> decoded = Step(rows, cancel);
    if (!decoded) return decoded;
    restarting_ = false;
    if (decoded->ok) {
        decoded->changed = {0, 0, width_, height_};
    } else {
        stale_ = {0, 0, width_, height_};
    }
    return decoded;
}

void GifFrames::Swap(const Decoded& decoded) {
    shown_.swap(next_);
    // next_ now holds the picture that was on show, which differs from the new one only where the
    // new frame (and the disposal before it) touched.
    stale_ = decoded.changed;
}

void GifFrames::DropSpare() {
    std::vector<std::uint32_t>().swap(next_);
}

// A dropped spare comes back as a copy of the picture on show: nothing of it is stale.
void GifFrames::EnsureSpare() {
    if (!next_.empty() || shown_.empty()) return;
    next_ = shown_;
    stale_ = {};
}

GifFrames::Decoded GifFrames::Fail(const char* trouble) {
    if (trouble == nullptr) {
        trouble_.clear();
    } else {
        trouble_ = std::string(trouble) + " at picture " + std::to_string(picture_ + 1);
    }
    Close();
    reading_.active = false;
    restarting_ = false;
    return {};
}

// Reads records up to and including the next image and composes it.
GifFrames::Decoded GifFrames::Next(const std::atomic<bool>& cancel) {
    for (;;) {
        if (std::optional<Decoded> decoded = Step(std::numeric_limits<int>::max(), cancel)) return *decoded;
    }
}

std::optional<GifFrames::Decoded> GifFrames::Step(int rows, const std::atomic<bool>& cancel) {
    if (!reading_.active) {
        if (std::optional<Decoded> none = StartImage()) return none;
    }
    return ReadRows(rows, cancel);
}

long long GifFrames::PixelsLeft() const {
    if (!reading_.active) return static_cast<long long>(width_) * height_;
    return static_cast<long long>(reading_.height - reading_.row) * reading_.width;
}

std::optional<GifFrames::Decoded> GifFrames::StartImage() {
    if (!gif_) return Decoded{};
    EnsureSpare();
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return Fail();
        if (type == TERMINATE_RECORD_TYPE) return Fail(nullptr);
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Fail();
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            }
            while (block) {
                if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Fail();
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        // Anything else is unknown: not a record we can skip safely.
        return Fail();
    }
    const int disposal = gcb.DisposalMode, transparent = gcb.TransparentColor;

    if (DGifGetImageDesc(gif_) == GIF_ERROR) return Fail();
    const GifImageDesc& desc = gif_->Image;
    // A frame may stick out of the screen, but decoding one of up to 65535 x 65535 pixels to show a
    // corner of it would take seconds a picture, again at every loop.
    if (desc.Width <= 0 || desc.Height <= 0 ||
        static_cast<long long>(desc.Width) * desc.Height > kMaxPixels) {
        return Fail("a frame larger than 1024 x 1024 pixels");
    }

    // The part of the frame that lies on the screen.
    const int x0 = std::max(0, desc.Left), y0 = std::max(0, desc.Top);
    const int x1 = std::min(width_, desc.Left + desc.Width), y1 = std::min(height_, desc.Top + desc.Height);
    const PictureRect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};

    // From here on next_ is written: a frame damaged part way leaves it all to be caught up again.
    // An opaque frame overwrites all of its area (a "restore previous" one first saves it, as it was).
    const bool opaque = transparent == NO_TRANSPARENT_COLOR && disposal != DISPOSE_PREVIOUS;
    CatchUp(opaque ? clip : PictureRect{});
    const PictureRect disposed = ApplyDisposal();
    if (disposal == DISPOSE_PREVIOUS) SaveArea(clip);
    BuildPalette(desc.ColorMap ? desc.ColorMap : gif_->SColorMap);

    line_.resize(static_cast<std::size_t>(desc.Width));
    if (!lines_) lines_ = std::make_unique<GifLines>();
    lines_->Start(gif_, static_cast<long long>(desc.Width) * desc.Height);
    reading_ = Reading{true,        desc.Left, desc.Top,      desc.Width, desc.Height, desc.Interlace,
                       transparent, disposal,  gcb.DelayTime, clip,       disposed,    0};
    return std::nullopt;
}

std::optional<GifFrames::Decoded> GifFrames::ReadRows(int rows, const std::atomic<bool>& cancel) {
    Reading& r = reading_;
    const PictureRect& clip = r.clip;
    for (int n = 0; n < rows && r.row < r.height; ++n, ++r.row) {
        if (cancel.load(std::memory_order_relaxed) || !lines_->Read(line_.data(), r.width)) {
            stale_ = {0, 0, width_, height_};
            return Fail();
        }
        const int y = r.top + (r.interlaced ? InterlacedRow(r.row, r.height) : r.row);
        if (y < clip.y || y >= clip.y + clip.h || clip.w == 0) continue;
        const GifPixelType* src = line_.data() + (clip.x - r.left);
        std::uint32_t* dst = next_.data() + static_cast<std::size_t>(y) * width_ + clip.x;
        if (r.transparent == NO_TRANSPARENT_COLOR) {
            for (int x = 0; x < clip.w; ++x) dst[x] = palette_[src[x]];
        } else {
            DrawOver(dst, src, clip.w, static_cast<GifPixelType>(r.transparent), palette_);
        }
    }
    if (r.row < r.height) return std::nullopt;
    r.active = false;
    ++picture_;
    pendingDisposal_ = r.disposal;
    disposalArea_ = clip;
    // Browsers show a frame with no delay (or none given) for 1/10 s; so do we.
    return Decoded{true, r.delay > 0 ? r.delay : 10, Union(r.disposed, clip)};
}

void GifFrames::BuildPalette(const ColorMapObject* map) {
    const int count = map ? std::min(map->ColorCount, 256) : 0;
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette_[i] = raster::InOrder(
            0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue,
            raster::kHeldOrder);
    }
    std::fill(palette_ + std::max(count, 0), palette_ + 256,
              0xFF000000u);  // an index the palette lacks: black
}

// next_ made equal to the picture on show, except inside `covered`, which the caller overwrites whole.
void GifFrames::CatchUp(const PictureRect& covered) {
    const PictureRect r = stale_;
    auto copy = [&](int y, int x0, int x1) {
        if (x1 <= x0) return;
        const std::size_t at = static_cast<std::size_t>(y) * width_ + x0;
        std::memcpy(next_.data() + at, shown_.data() + at, static_cast<std::size_t>(x1 - x0) * 4);
    };
    for (int y = r.y; y < r.y + r.h; ++y) {
        if (covered.Empty() || y < covered.y || y >= covered.y + covered.h) {
            copy(y, r.x, r.x + r.w);
        } else {
            copy(y, r.x, std::min(r.x + r.w, covered.x));
            copy(y, std::max(r.x, covered.x + covered.w), r.x + r.w);
        }
    }
    stale_ = {};
}

// What the previous frame asked to leave behind it, done just before the next frame is drawn; answers
// the area it changed.
PictureRect GifFrames::ApplyDisposal() {
    const PictureRect a = disposalArea_;
    const int mode = pendingDisposal_;
    pendingDisposal_ = DISPOSAL_UNSPECIFIED;
    if (a.Empty()) return {};
    if (mode == DISPOSE_BACKGROUND) {
        // As browsers do: the area becomes transparent, not the background colour.
        for (int y = 0; y < a.h; ++y) {
            std::fill_n(next_.data() + static_cast<std::size_t>(a.y + y) * width_ + a.x, a.w, 0u);
        }
        return a;
    }
    if (mode == DISPOSE_PREVIOUS && saved_.size() == static_cast<std::size_t>(a.w) * a.h) {
        for (int y = 0; y < a.h; ++y) {
            std::memcpy(next_.data() + static_cast<std::size_t>(a.y + y) * width_ + a.x,
                        saved_.data() + static_cast<std::size_t>(y) * a.w, static_cast<std::size_t>(a.w) * 4);
        }
        return a;
    }
    return {};
}

void GifFrames::SaveArea(const PictureRect& a) {
    saved_.clear();
    if (a.Empty()) return;  // a frame clipped away entirely saves nothing
    saved_.resize(static_cast<std::size_t>(a.w) * a.h);
    for (int y = 0; y < a.h; ++y) {
        std::memcpy(saved_.data() + static_cast<std::size_t>(y) * a.w,
                    next_.data() + static_cast<std::size_t>(a.y + y) * width_ + a.x,
                    static_cast<std::size_t>(a.w) * 4);
    }
}

}  // namespace platform::movie
