#include "platform/raster/picture.h"

#include <utility>

namespace platform::raster {

Picture::Picture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        width_ = height_ = 0;
        pixels_.clear();
    }
    // Most of the game's pictures are shapes on a see-through ground: knowing where each row's
    // visible part starts and ends lets drawing skip the rest outright.
    rows_.resize(static_cast<std::size_t>(height_));
    opaque_ = true;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        int begin = 0;
        while (begin < width_ && (row[begin] >> 24) == 0) ++begin;
        int end = width_;
        while (end > begin && (row[end - 1] >> 24) == 0) --end;
        rows_[static_cast<std::size_t>(y)] = {begin, end};
        if (opaque_) {
            for (int x = 0; x < width_; ++x) {
                if ((row[x] >> 24) != 0xFF) {
                    opaque_ = false;
                    break;
                }
            }
        }
    }
}

}  // namespace platform::raster
