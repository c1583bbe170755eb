#pragma once
// A picture in memory, 0xAARRGGBB with straight (not premultiplied) alpha, and a view of pixels
// owned elsewhere (a movie's current picture).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::raster {

// The columns [begin, end) of a row that hold any visible pixel; begin == end for an empty row.
struct Span {
    int begin = 0;
    int end = 0;
};

// A stretch of a row that draws one way: every pixel solid (a plain copy draws it at full alpha), or
// mixed (some pixels partly or wholly see-through: blended). The wide see-through stretches between
// runs are no run at all; narrow ones, and short solid stretches, are kept inside mixed runs, where
// blending them costs less than starting another run.
struct Run {
    int begin = 0;
    int end = 0;
    bool solid = false;
};

struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;              // pixels from one row to the next
    const Span* rows = nullptr;  // the visible span of every row, or nullptr: every pixel may show
    bool opaque = false;         // every pixel has alpha 255
    // Every row's runs, left to right within its span: row y's are runs[firstRun[y]] up to
    // runs[firstRun[y + 1]]. nullptr (both): the whole span is drawn as mixed.
    const Run* runs = nullptr;
    const int* firstRun = nullptr;
    // Names these pixels as they are now: two views with the same stamp (and the same pixels) show
    // the same picture, so a canvas may keep what it drew from one; 0 names nothing.
    std::uint64_t stamp = 0;
};

// A stamp no picture has had before (never 0), from any thread.
std::uint64_t NewPictureStamp();

class Picture {
  public:
    Picture() = default;
    // `pixels` holds width * height pixels, row by row.
    Picture(int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Opaque() const { return opaque_; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::size_t Bytes() const {
        return pixels_.size() * sizeof(std::uint32_t) + rows_.size() * sizeof(Span) +
               runs_.size() * sizeof(Run) + firstRun_.size() * sizeof(int);
    }
    PixelView View() const {
        return {pixels_.data(), width_,       height_,          width_, rows_.data(),
                opaque_,        runs_.data(), firstRun_.data(), stamp_};
    }

  private:
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    std::vector<std::uint32_t> pixels_;
    std::vector<Span> rows_;
    std::vector<Run> runs_;
    std::vector<int> firstRun_;  // height + 1 entries
    std::uint64_t stamp_ = 0;    // a picture never changes once made: one stamp for its life
};

}  // namespace platform::raster
