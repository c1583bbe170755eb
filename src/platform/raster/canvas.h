#pragma once
// The picture the game draws into: width x height opaque pixels, 0xFFRRGGBB. Everything drawn is
// clipped to it. Alpha factors run 0..255 and multiply a picture's own alpha; `blend` false copies
// a picture's colours as they are, see-through pixels included.
#include <cstdint>
#include <vector>

#include "platform/raster/picture.h"

namespace platform::raster {

struct IntRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const {
        Settle();
        return pixels_.data();
    }
    std::uint32_t Pixel(int x, int y) const {
        Settle();
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }

    // The pixels in a browser canvas' byte order (red, green, blue, 255: 0xFFBBGGRR words), turned in
    // place for the page to hand on as they are. They are turned back when next read or drawn on,
    // and not at all when the next drawing covers the whole canvas (play's movie does, every pass).
    const std::uint32_t* PixelsInCanvasOrder() const;

    // Every pixel in one colour. Done only when the canvas is next drawn on or read, and not at all
    // when the next drawing copies a picture over the whole of it (a scene's background).
    void Clear(std::uint32_t colour);

    // `from` (a part of `src`) with its top left at (x, y), one to one.
    void Blit(const PixelView& src, IntRect from, int x, int y, int alpha, bool blend);
    // `from` stretched over `to`, each covered pixel taking the source pixel under its centre.
    void BlitScaled(const PixelView& src, IntRect from, IntRect to, int alpha, bool blend);
    // `from` drawn w x h around (cx, cy), turned clockwise by `angle` radians, mirrored left to
    // right first when `flip`.
    void BlitRotated(const PixelView& src, IntRect from, double cx, double cy, double w, double h,
                     double angle, bool flip, int alpha, bool blend);

    // A solid colour: alpha 255 paints it, less mixes it in.
    void FillRect(IntRect rect, std::uint32_t colour, int alpha);
    // The pixels whose centres lie inside the triangle.
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, std::uint32_t colour, int alpha);
    // Both end points included.
    void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour, int alpha);

  private:
    void FillRow(int y, int x0, int x1, std::uint32_t colour, int alpha);
    // Every change goes through here, so a clear still due is done first.
    std::uint32_t* Row(int y) {
        Settle();
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    void Settle() const;

    int width_;
    int height_;
    // Reading the pixels does a clear still due, or turns them back into their own order: both
    // are part of what they are.
    mutable std::vector<std::uint32_t> pixels_;
    mutable bool clearDue_ = false;
    // The pixels are in the canvas' byte order (PixelsInCanvasOrder) until Settle turns them back.
    mutable bool inCanvasOrder_ = false;
    std::uint32_t clearColour_ = 0;
};

}  // namespace platform::raster
