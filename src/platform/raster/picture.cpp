#include "platform/raster/picture.h"

#include <atomic>
#include <utility>

namespace platform::raster {
namespace {

// Solid stretches shorter than this, and see-through ones narrower than this, are blended with
// the mixed pixels around them: starting a run of their own would cost more than it saves.
constexpr int kShortestSolidRun = 8;
constexpr int kNarrowestGap = 8;

enum class Kind { SeeThrough, Solid, Mixed };

Kind KindOf(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    return alpha == 0 ? Kind::SeeThrough : alpha == 0xFF ? Kind::Solid : Kind::Mixed;
}

// The runs of row[begin, end), a span that starts and ends with a visible pixel.
void AddRuns(const std::uint32_t* row, int begin, int end, std::vector<Run>& runs) {
    const std::size_t first = runs.size();
    for (int x = begin; x < end;) {
        const Kind kind = KindOf(row[x]);
        int stretch = x + 1;
        while (stretch < end && KindOf(row[stretch]) == kind) ++stretch;
        const bool own = (kind == Kind::Solid && stretch - x >= kShortestSolidRun) ||
                         (kind == Kind::SeeThrough && stretch - x >= kNarrowestGap);
        if (own && kind == Kind::Solid) {
            runs.push_back({x, stretch, true});
        } else if (!own) {
            if (runs.size() > first && !runs.back().solid && runs.back().end == x) {
                runs.back().end = stretch;
            } else {
                runs.push_back({x, stretch, false});
            }
        }
        x = stretch;
    }
}

}  // namespace

std::uint64_t NewPictureStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Picture::Picture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        width_ = height_ = 0;
        pixels_.clear();
    }
    // Most of the game's pictures are shapes on a see-through ground: knowing where each row's
    // visible part starts and ends lets drawing skip the rest outright, and knowing which stretches
    // of it are solid lets a blend copy them.
    rows_.resize(static_cast<std::size_t>(height_));
    firstRun_.reserve(static_cast<std::size_t>(height_) + 1);
    opaque_ = true;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        int begin = 0;
        while (begin < width_ && (row[begin] >> 24) == 0) ++begin;
        int end = width_;
        while (end > begin && (row[end - 1] >> 24) == 0) --end;
        rows_[static_cast<std::size_t>(y)] = {begin, end};
        firstRun_.push_back(static_cast<int>(runs_.size()));
        AddRuns(row, begin, end, runs_);
        if (opaque_) {
            for (int x = 0; x < width_; ++x) {
                if ((row[x] >> 24) != 0xFF) {
                    opaque_ = false;
                    break;
                }
            }
        }
    }
    if (height_ > 0) firstRun_.push_back(static_cast<int>(runs_.size()));
    stamp_ = NewPictureStamp();
}

}  // namespace platform::raster
