#pragma once
// Which parts of a canvas have changed, in tiles of 16 x 16 pixels: what drawing marks as it writes,
// so that a background laid again needs only the tiles drawn over since, and a frame shown again
// needs only the tiles that changed since it was last shown.
#include <cstdint>
#include <vector>

namespace platform::raster {

class TileMask {
  public:
    static constexpr int kTile = 8;

    // Every tile marked: nothing is known yet of a canvas just made.
    TileMask(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int TileColumns() const { return tileColumns_; }
    int TileRows() const { return tileRows_; }

    // Columns [x0, x1) of row y (both already inside the canvas, x0 < x1).
    void Mark(int y, int x0, int x1) {
        const int c0 = x0 / kTile, c1 = (x1 - 1) / kTile;
        std::uint64_t* words = words_.data() + static_cast<std::size_t>(y / kTile) * wordsPerRow_;
        if ((c0 >> 6) == (c1 >> 6)) {
            words[c0 >> 6] |= (~0ull >> (63 - (c1 - c0))) << (c0 & 63);
        } else {
            MarkWide(words, c0, c1);
        }
    }
    // Rows [y0, y1), columns [x0, x1), inside the canvas.
    void MarkRect(int x0, int y0, int x1, int y1);
    // One tile, by its tile row and column.
    void MarkTile(int row, int column) {
        words_[static_cast<std::size_t>(row) * wordsPerRow_ + (column >> 6)] |= 1ull << (column & 63);
    }
    void UnmarkTile(int row, int column) {
        words_[static_cast<std::size_t>(row) * wordsPerRow_ + (column >> 6)] &= ~(1ull << (column & 63));
    }
    bool Marked(int row, int column) const {
        return ((words_[static_cast<std::size_t>(row) * wordsPerRow_ + (column >> 6)] >> (column & 63)) &
                1u) != 0;
    }
    // Whether any tile under columns [x0, x1) of row y is marked.
    bool AnyIn(int y, int x0, int x1) const {
        const int c0 = x0 / kTile, c1 = (x1 - 1) / kTile;
        const std::uint64_t* words = words_.data() + static_cast<std::size_t>(y / kTile) * wordsPerRow_;
        if ((c0 >> 6) == (c1 >> 6)) return (words[c0 >> 6] & ((~0ull >> (63 - (c1 - c0))) << (c0 & 63))) != 0;
        for (int c = c0; c <= c1; ++c)
            if (((words[c >> 6] >> (c & 63)) & 1u) != 0) return true;
        return false;
    }
    void MarkAll();
    void Clear();
    bool Empty() const;
    void Add(const TileMask& other);  // the same size

    // Each marked tile: f(row, column), by rows from the top, each left to right.
    template <typename F>
    void ForEachTile(F&& f) const {
        for (int row = 0; row < tileRows_; ++row) {
            for (int w = 0; w < wordsPerRow_; ++w) {
                for (std::uint64_t bits = words_[static_cast<std::size_t>(row) * wordsPerRow_ + w]; bits != 0;
                     bits &= bits - 1) {
                    f(row, w * 64 + __builtin_ctzll(bits));
                }
            }
        }
    }

    // Each stretch of marked tiles, as the pixels it covers cut to the canvas: f(x0, y0, x1, y1) for
    // the rectangle [x0, x1) x [y0, y1), one tile high, left to right, top to bottom.
    template <typename F>
    void ForEachStretch(F&& f) const {
        for (int row = 0; row < tileRows_; ++row) {
            const std::uint64_t* words = words_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
            const int y0 = row * kTile, y1 = y0 + kTile < height_ ? y0 + kTile : height_;
            for (int c = 0; c < tileColumns_;) {
                if (((words[c >> 6] >> (c & 63)) & 1u) == 0) {
                    ++c;
                    continue;
                }
                int end = c + 1;
                while (end < tileColumns_ && ((words[end >> 6] >> (end & 63)) & 1u) != 0) ++end;
                f(c * kTile, y0, end * kTile < width_ ? end * kTile : width_, y1);
                c = end;
            }
        }
    }

  private:
    void MarkWide(std::uint64_t* words, int c0, int c1);

    int width_;
    int height_;
    int tileColumns_;
    int tileRows_;
    int wordsPerRow_;
    std::vector<std::uint64_t> words_;
};

}  // namespace platform::raster
