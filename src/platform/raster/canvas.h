#pragma once
// The picture the game draws into: width x height opaque pixels, held in the order of
// pixel_order.h (pictures drawn on it must be in the same), read back as 0xFFRRGGBB. Everything
// drawn is clipped to it. Alpha factors run 0..255 and multiply a picture's own alpha; `blend` false copies
// a picture's colours as they are, see-through pixels included.
#include <cstdint>
#include <vector>

#include "platform/raster/picture.h"
#include "platform/raster/pixel_order.h"

namespace platform::raster {

struct IntRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Canvas {
  public:
    // `held`: the order of the pixels drawn on it and of its own (the build's, but for tests).
    Canvas(int width, int height, PixelOrder held = kHeldOrder);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelOrder HeldOrder() const { return held_; }
    // 0xFFRRGGBB.
    const std::uint32_t* Pixels() const { return PixelsIn(PixelOrder::Argb); }
    std::uint32_t Pixel(int x, int y) const { return Pixels()[static_cast<std::size_t>(y) * width_ + x]; }

    // The pixels in a browser canvas' byte order (red, green, blue, 255: 0xFFBBGGRR words), for the
    // page to hand on as they are.
    const std::uint32_t* PixelsInCanvasOrder() const { return PixelsIn(PixelOrder::Abgr); }
    // The pixels in `order`. Where they are held in the other, they are turned in place, and turned
    // back when next drawn on, or not at all when the next drawing covers the whole canvas (play's
    // movie does, every pass).
    const std::uint32_t* PixelsIn(PixelOrder order) const;

    // Every pixel in one colour (0xRRGGBB, as every colour given here). Done only when the canvas is next
    // drawn on or read, and not at all when the next drawing copies a picture over the whole of it (a scene's
    // background).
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
    // `colour` in the held order.
    void FillRow(int y, int x0, int x1, std::uint32_t colour, int alpha);
    // Every change goes through here, so a clear still due is done first, and pixels turned for a
    // reader are turned back.
    std::uint32_t* Row(int y) {
        if (clearDue_ || turned_) Settle();
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    // The pixels as they are held: a clear still due done, pixels turned for a reader turned back.
    void Settle() const;
    void DoClear() const;
    void TurnOver() const;

    int width_;
    int height_;
    PixelOrder held_;
    // Reading the pixels does a clear still due, or turns them into the order asked for: both are
    // part of what they are.
    mutable std::vector<std::uint32_t> pixels_;
    mutable bool clearDue_ = false;
    // The pixels are in the order other than held_ (PixelsIn turned them) until Row turns them back.
    mutable bool turned_ = false;
    std::uint32_t clearColour_ = 0;  // in held_
};

}  // namespace platform::raster
