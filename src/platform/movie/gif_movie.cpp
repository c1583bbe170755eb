// GIF movies read one frame at a time with giflib: only the composed picture, a copy of the area a
// "restore previous" frame covers, and one frame's colour indices are ever held.
#include "platform/movie/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::movie {
namespace {

// Movie time counts in 1/6000 s, so both the frame clock (1/60 s) and GIF delays (1/100 s) are whole.
constexpr long long kTicksPerPresent = 100;
constexpr long long kTicksPerDelayUnit = 60;
// Browsers show a frame with no delay (or none given) for 1/10 s; so do we.
constexpr int kDefaultDelay = 10;
// A screen larger than this is taken for a damaged file rather than allocated.
constexpr long long kMaxPixels = 4096LL * 4096LL;

class Decoder {
  public:
    ~Decoder() { Close(); }

    bool Open(const std::string& path) {
        Close();
        int error = 0;
        gif_ = DGifOpenFileName(path.c_str(), &error);
        return gif_ != nullptr;
    }

    void Close() {
        if (gif_) {
            int error = 0;
            DGifCloseFile(gif_, &error);
            gif_ = nullptr;
        }
    }

    GifFileType* get() const { return gif_; }

  private:
    GifFileType* gif_ = nullptr;
};

class GifMovieImpl final : public GifMovie {
  public:
    bool Open(const std::string& path) {
        path_ = path;
        if (!decoder_.Open(path)) return false;
        GifFileType* gif = decoder_.get();
        width_ = gif->SWidth;
        height_ = gif->SHeight;
        if (width_ <= 0 || height_ <= 0 || static_cast<long long>(width_) * height_ > kMaxPixels)
            return false;
        canvas_.assign(static_cast<std::size_t>(width_) * height_, 0u);
        // A movie must show at least one picture.
        if (!NextFrame()) return false;
        ++version_;
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Play() override {
        if (ended_) Restart();
        if (!ended_) playing_ = true;
    }

    void Pause() override { playing_ = false; }

    int Status() const override { return playing_ ? 1 : 0; }

    void Tick() override {
        if (!playing_) return;
        time_ += kTicksPerPresent;
        bool changed = false;
        while (time_ >= frameEnd_) {
            if (!NextFrame()) {
                // The end, or a damaged frame: the last good picture stays.
                playing_ = false;
                ended_ = true;
                break;
            }
            changed = true;
        }
        if (changed) ++version_;
    }

    const std::uint32_t* Pixels() const override { return canvas_.data(); }
    std::uint64_t PictureVersion() const override { return version_; }

  private:
    // Back to the first frame by reading the file again from its start.
    void Restart() {
        if (!decoder_.Open(path_) || decoder_.get()->SWidth != width_ || decoder_.get()->SHeight != height_) {
            decoder_.Close();
            return;  // the file is gone or changed: stay ended on the picture we have
        }
        std::fill(canvas_.begin(), canvas_.end(), 0u);
        pendingDisposal_ = DISPOSAL_UNSPECIFIED;
        time_ = 0;
        frameEnd_ = 0;
        if (NextFrame()) {
            ended_ = false;
            ++version_;
        }
    }

    // Reads records up to and including the next image and composes it; false at the end of the
    // file or on any damage (nothing of a damaged frame is shown).
    bool NextFrame() {
        GifFileType* gif = decoder_.get();
        if (!gif) return false;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = 0;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Fail();
            if (type == TERMINATE_RECORD_TYPE) return Fail();
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Fail();
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                    DGifExtensionToGCB(block[0], block + 1, &gcb);
                }
                while (block) {
                    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Fail();
                }
                continue;
            }
            if (type == IMAGE_DESC_RECORD_TYPE) return ReadImage(gcb);
            // Anything else is unknown: not a record we can skip safely.
            return Fail();
        }
    }

    bool Fail() {
        decoder_.Close();
        return false;
    }

    bool ReadImage(const GraphicsControlBlock& gcb) {
        GifFileType* gif = decoder_.get();
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail();
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > 65535 || desc.Height > 65535) return Fail();

        // The part of the frame that lies on the screen.
        const int x0 = std::max(0, desc.Left), y0 = std::max(0, desc.Top);
        const int x1 = std::min(width_, desc.Left + desc.Width),
                  y1 = std::min(height_, desc.Top + desc.Height);
        const int clipW = std::max(0, x1 - x0), clipH = std::max(0, y1 - y0);

        line_.resize(static_cast<std::size_t>(desc.Width));
        indices_.resize(static_cast<std::size_t>(clipW) * clipH);
        for (int i = 0; i < desc.Height; ++i) {
            if (DGifGetLine(gif, line_.data(), desc.Width) == GIF_ERROR) return Fail();
            const int row = desc.Interlace ? InterlacedRow(i, desc.Height) : i;
            const int y = desc.Top + row;
            if (y < y0 || y >= y1 || clipW == 0) continue;
            std::memcpy(indices_.data() + static_cast<std::size_t>(y - y0) * clipW,
                        line_.data() + (x0 - desc.Left), static_cast<std::size_t>(clipW));
        }

        // The whole frame has been read: only now does the picture change.
        ApplyDisposal();
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) SaveArea(x0, y0, clipW, clipH);
        for (int y = 0; y < clipH; ++y) {
            std::uint32_t* dst = canvas_.data() + static_cast<std::size_t>(y0 + y) * width_ + x0;
            const GifPixelType* src = indices_.data() + static_cast<std::size_t>(y) * clipW;
            for (int x = 0; x < clipW; ++x) {
                const int index = src[x];
                if (index == gcb.TransparentColor) continue;  // what lies below shows through
                if (!map || index >= map->ColorCount) {
                    dst[x] = 0xFF000000u;  // an index the palette lacks: black
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                dst[x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
            }
        }
        pendingDisposal_ = gcb.DisposalMode;
        disposalArea_[0] = x0;
        disposalArea_[1] = y0;
        disposalArea_[2] = clipW;
        disposalArea_[3] = clipH;
        frameEnd_ +=
            static_cast<long long>(gcb.DelayTime > 0 ? gcb.DelayTime : kDefaultDelay) * kTicksPerDelayUnit;
        return true;
    }

    static int InterlacedRow(int i, int height) {
        // Pass 1 every 8th row from 0, pass 2 every 8th from 4, pass 3 every 4th from 2, pass 4 every 2nd
        // from 1.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            const int rows =
                kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
            if (i < rows) return kStart[pass] + i * kStep[pass];
            i -= rows;
        }
        return 0;
    }

    // What the previous frame asked to leave behind it, done just before the next frame is drawn.
    void ApplyDisposal() {
        const int x0 = disposalArea_[0], y0 = disposalArea_[1], w = disposalArea_[2], h = disposalArea_[3];
        if (pendingDisposal_ == DISPOSE_BACKGROUND) {
            // As browsers do: the area becomes transparent, not the background colour.
            for (int y = 0; y < h; ++y) {
                std::fill_n(canvas_.data() + static_cast<std::size_t>(y0 + y) * width_ + x0, w, 0u);
            }
        } else if (pendingDisposal_ == DISPOSE_PREVIOUS && w > 0 && h > 0 &&
                   saved_.size() == static_cast<std::size_t>(w) * h) {
            for (int y = 0; y < h; ++y) {
                std::memcpy(canvas_.data() + static_cast<std::size_t>(y0 + y) * width_ + x0,
                            saved_.data() + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w) * 4);
            }
        }
        pendingDisposal_ = DISPOSAL_UNSPECIFIED;
    }

    void SaveArea(int x0, int y0, int w, int h) {
        saved_.clear();
        if (w <= 0 || h <= 0) return;  // a frame clipped away entirely saves nothing
        saved_.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            std::memcpy(saved_.data() + static_cast<std::size_t>(y) * w,
                        canvas_.data() + static_cast<std::size_t>(y0 + y) * width_ + x0,
                        static_cast<std::size_t>(w) * 4);
        }
    }

    std::string path_;
    Decoder decoder_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> canvas_;
    std::vector<std::uint32_t> saved_;
    std::vector<GifPixelType> indices_;
    std::vector<GifPixelType> line_;
    int pendingDisposal_ = DISPOSAL_UNSPECIFIED;
    int disposalArea_[4] = {0, 0, 0, 0};
    bool playing_ = false;
    bool ended_ = false;
    long long time_ = 0;      // movie time since the first frame
    long long frameEnd_ = 0;  // when the current picture gives way to the next
    std::uint64_t version_ = 0;
};

}  // namespace

std::unique_ptr<GifMovie> GifMovie::Open(const std::string& path) {
    auto movie = std::make_unique<GifMovieImpl>();
    if (!movie->Open(path)) return nullptr;
    return movie;
}

}  // namespace platform::movie
