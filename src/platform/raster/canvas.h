#pragma once
// The picture the game draws into: width x height opaque pixels, held in the order of
// pixel_order.h (pictures drawn on it must be in the same), read back as 0xFFRRGGBB. Everything
// drawn is clipped to it. Alpha factors run 0..255 and multiply a picture's own alpha; `blend` false copies
// a picture's colours as they are, see-through pixels included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/picture.h"
#include "platform/raster/pixel_order.h"
#include "platform/raster/tile_mask.h"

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

    // The tiles whose pixels may have changed since MarkShown (all of them before the first), for a
    // presenter whose screen keeps the frame shown before: it need copy only these. A clear still due
    // is done first, as reading the pixels does.
    const TileMask& ChangedSinceShown() const {
        if (clearDue_) DoClear();
        FinishDeferred();
        return sinceShown_;
    }
    void MarkShown() {
        sinceShown_.Clear();
        Forget();
    }

    // The end of a pass's drawing: the tiles left as they were that were not drawn again get the
    // background back (reading the pixels does the same).
    void FinishFrame() { FinishDeferred(); }

    // Every pixel in one colour (0xRRGGBB, as every colour given here). Done only when the canvas is next
    // drawn on or read, and not at all when the next drawing copies a picture over the whole of it (a scene's
    // background).
    void Clear(std::uint32_t colour);

    // `from` (a part of `src`) with its top left at (x, y), one to one. A solid picture copied over
    // the whole canvas is the scene's background: when it is the one laid last (the same pixels and
    // stamp), only the tiles drawn over since are copied again. Of those, a tile that held the
    // background and one picture drawn from a stamped source is left as it is until drawn on again:
    // when that picture comes again, the same way to the same place, before anything else there, the
    // tile already shows what it would draw (a frame around the picture, drawn in every pass).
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
    // reader are turned back; the change is to columns [x0, x1) of row y (inside the canvas), which
    // are marked changed.
    std::uint32_t* Row(int y, int x0, int x1) {
        if (clearDue_ || turned_) Settle();
        // What follows does nothing more for the next rows of the same tiles in the same draw.
        const int row = y / TileMask::kTile, c0 = x0 / TileMask::kTile, c1 = (x1 - 1) / TileMask::kTile;
        if (row != noted_.row || c0 != noted_.c0 || c1 != noted_.c1 || drawing_ != noted_.drawing) {
            if (deferred_.AnyIn(y, x0, x1)) RestoreDeferredIn(y, x0, x1);
            sinceShown_.Mark(y, x0, x1);
            sinceBackdrop_.Mark(y, x0, x1);
            NoteDrawn(y, x0, x1);
            noted_ = {row, c0, c1, drawing_};
        }
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    // The tiles Row marked last, for the draw `drawing`; row -1 once anything else changed the marks.
    struct Noted {
        int row = -1, c0 = 0, c1 = 0, drawing = 0;
    };
    void Forget() const { noted_.row = -1; }
    // What the tiles under columns [x0, x1) of row y hold now that drawing_ draws there.
    void NoteDrawn(int y, int x0, int x1) {
        int* held = holds_.data() + static_cast<std::size_t>(y / TileMask::kTile) * sinceShown_.TileColumns();
        for (int c = x0 / TileMask::kTile, last = (x1 - 1) / TileMask::kTile; c <= last; ++c) {
            held[c] = held[c] == kHeldBackdrop || held[c] == drawing_ ? drawing_ : kHeldUnknown;
        }
    }
    // The background copied again into a tile, from `background` (its pixels, width x height); the tile
    // is then changed from the frame shown.
    void RestoreTile(int row, int column, const std::uint32_t* background) const;
    void RestoreDeferredIn(int y, int x0, int x1) const;
    // Every tile left as it was gets the background again (before the pixels are read, or laid anew).
    void FinishDeferred() const;
    // The tiles of [left, right) x [top, bottom) left as they were that hold the background and the draw
    // now under way already (it came the same way in the pass before): skipped_, and whether any is.
    bool FindSkipped(int left, int top, int right, int bottom, int before);
    // Draws [x0, x1) of row y (a stretch of one row of the draw under way) as `draw(a, b)` does for its
    // pieces [a, b) outside skipped_ tiles, which are left as they are.
    template <typename Draw>
    void OutsideSkipped(int y, int x0, int x1, Draw&& draw);
    // The whole canvas copied from `first` (width x height solid pixels, row by row) named `stamp`.
    void LayBackdrop(const std::uint32_t* first, std::uint64_t stamp);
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
    // The background laid last (LayBackdrop), by its first pixel and its stamp (0: none), and the
    // tiles drawn over since, which differ from it; the tiles changed since the frame was last shown.
    // A clear, done when the pixels are next read or drawn on, empties both background and frame.
    mutable const std::uint32_t* backdrop_ = nullptr;
    std::uint64_t backdropStamp_ = 0;
    mutable TileMask sinceBackdrop_;
    mutable TileMask sinceShown_;

    // What each tile holds over the background laid last: nothing (kHeldBackdrop), the one draw
    // draws_[i] (i), or more or other (kHeldUnknown).
    static constexpr int kHeldBackdrop = -1;
    static constexpr int kHeldUnknown = -2;
    // A draw that may come again: the same picture (its pixels and stamp) from the same part to the
    // same place, the same way.
    struct DrawKey {
        const std::uint32_t* pixels;
        std::uint64_t stamp;
        int fromX, fromY, fromW, fromH, x, y, alpha;
        bool blend;
        bool operator==(const DrawKey& o) const {
            return pixels == o.pixels && stamp == o.stamp && fromX == o.fromX && fromY == o.fromY &&
                   fromW == o.fromW && fromH == o.fromH && x == o.x && y == o.y && alpha == o.alpha &&
                   blend == o.blend;
        }
    };
    mutable std::vector<int> holds_;    // a tile row after another, sinceShown_.TileColumns() each
    std::vector<DrawKey> draws_;        // since the background was laid last
    std::vector<DrawKey> drawsBefore_;  // between the two lays before: what deferred_ tiles' holds_ name
    int drawing_ = kHeldUnknown;        // the draw under way: an index into draws_, or kHeldUnknown
    // Tiles left as they were when the background was laid again: each holds the background and the
    // one draw drawsBefore_[holds_] until drawn on, read, or laid again.
    mutable TileMask deferred_;
    // The background's pixels for them, a copy of its own: the picture itself may change or go before
    // they are drawn again (a movie's next picture, a scene's end). Copied once for each background.
    std::vector<std::uint32_t> backdropCopy_;
    const std::uint32_t* copiedFirst_ = nullptr;
    std::uint64_t copiedStamp_ = 0;
    TileMask skipped_;  // of the draw under way: tiles that already show it
    mutable Noted noted_;
};

}  // namespace platform::raster
