/*
 * Keeps one bit per tile, each tile row starting on a fresh 64-bit word, so whole masks clear,
 * test and merge word by word.
 */
#include "platform/raster/tile_mask.h"

#include <algorithm>

namespace platform::raster {

// At least one pixel each way, so MarkAll always hands Mark a non-empty span.
TileMask::TileMask(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      tileColumns_((width_ + kTile - 1) / kTile),
      tileRows_((height_ + kTile - 1) / kTile),
      wordsPerRow_((tileColumns_ + 63) / 64),
      words_(static_cast<std::size_t>(tileRows_) * wordsPerRow_) {
    MarkAll();
}

void TileMask::MarkWide(std::uint64_t* words, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) words[c >> 6] |= 1ull << (c & 63);
}

// With y0 = 5 and y1 = 20, y takes 5, 8 and 16.
void TileMask::MarkRect(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    // One row of each tile row it crosses marks the same tiles as all of them.
    for (int y = y0; y < y1; y = (y / kTile + 1) * kTile) Mark(y, x0, x1);
}

void TileMask::MarkAll() {
    std::fill(words_.begin(), words_.end(), 0);
    // Mark leaves the spare bits past the last column zero; if set, ForEachTile would report tiles
    // outside the canvas.
    for (int row = 0; row < tileRows_; ++row) Mark(row * kTile, 0, width_);
}

void TileMask::Clear() {
    std::fill(words_.begin(), words_.end(), 0);
}

bool TileMask::Empty() const {
    return std::all_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w == 0; });
}

void TileMask::Add(const TileMask& other) {
    // Bounds the loop only: masks with different wordsPerRow_ would merge misaligned rows.
    const std::size_t n = std::min(words_.size(), other.words_.size());
    for (std::size_t i = 0; i < n; ++i) words_[i] |= other.words_[i];
}

}  // namespace platform::raster
