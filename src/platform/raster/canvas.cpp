#include "platform/raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster/blend.h"
#include "platform/raster/blend_rows.h"

namespace platform::raster {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// One source pixel onto one destination pixel with the picture's alpha times `mod256`.
inline void BlendPixel(std::uint32_t& d, std::uint32_t s, std::uint32_t mod256) {
    // Both factors run 0..256. A pixel of alpha 128 widens to 129, and with mod256 129 as well the
    // result is 129 * 129 >> 8 = 65, about a quarter.
    const std::uint32_t a256 = (WidenAlpha(s >> 24) * mod256) >> 8;
    if (a256 == 0) return;
    d = a256 == 256 ? (s | kOpaque) : MixPixel(d, s, a256);
}

// The runs of source row `in` cut to its columns [lo, hi), onto the destination row: `row(x0, x1)`
// marks its columns [x0, x1) changed (counted from where column lo lands) and answers where column lo
// lands. Solid runs are copied where the factor is full, everything else blended.
template <typename RowFor>
void BlendRuns(RowFor&& row, const std::uint32_t* in, const Run* run, const Run* last, int lo, int hi,
               std::uint32_t mod256) {
    for (; run != last && run->begin < hi; ++run) {
        const int begin = std::max(run->begin, lo), end = std::min(run->end, hi);
        if (begin >= end) continue;
        std::uint32_t* out = row(begin - lo, end - lo);
        if (run->solid && mod256 == 256) {
            CopyRowOpaque(out + (begin - lo), in + begin, end - begin);
        } else {
            BlendRow(out + (begin - lo), in + begin, end - begin, mod256);
        }
    }
}

// Clips `from` to the source picture; false when nothing is left.
bool ClipSource(const PixelView& src, IntRect& from) {
    if (src.pixels == nullptr) return false;
    const int x0 = std::max(from.x, 0), y0 = std::max(from.y, 0);
    const int x1 = std::min(from.x + from.w, src.width), y1 = std::min(from.y + from.h, src.height);
    if (x1 <= x0 || y1 <= y0) return false;
    // Ten columns from x = -3 on a picture 8 wide become x = 0, w = 7. Callers keep the uncut
    // rectangle to work out how far the origin moved.
    from = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

Canvas::Canvas(int width, int height, PixelOrder held)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      held_(held),
      pixels_(static_cast<std::size_t>(width_) * height_, kOpaque),
      sinceBackdrop_(width_, height_),
      sinceShown_(width_, height_),
      holds_(static_cast<std::size_t>(sinceShown_.TileColumns()) * sinceShown_.TileRows(), kHeldUnknown),
      deferred_(width_, height_),
      skipped_(width_, height_) {
    deferred_.Clear();
    skipped_.Clear();
}

void Canvas::Clear(std::uint32_t colour) {
    clearDue_ = true;
    turned_ = false;
    clearColour_ = InOrder(colour | kOpaque, held_);
}

void Canvas::DoClear() const {
    Forget();
    clearDue_ = false;
    turned_ = false;
    std::fill(pixels_.begin(), pixels_.end(), clearColour_);
    backdrop_ = nullptr;
    sinceShown_.MarkAll();
    deferred_.Clear();
    std::fill(holds_.begin(), holds_.end(), kHeldUnknown);
}

void Canvas::Settle() const {
    if (clearDue_) {
        DoClear();
    } else if (turned_) {
        TurnOver();
    }
}

// Red and blue change places: the turn is its own inverse on opaque pixels.
void Canvas::TurnOver() const {
    ToCanvasBytes(pixels_.data(), pixels_.data(), pixels_.size());
    turned_ = !turned_;
}

const std::uint32_t* Canvas::PixelsIn(PixelOrder order) const {
    if (clearDue_) DoClear();
    FinishDeferred();
    if ((order != held_) != turned_) TurnOver();
    return pixels_.data();
}

void Canvas::Blit(const PixelView& src, IntRect from, int x, int y, int alpha, bool blend) {
    if (from.w <= 0 || from.h <= 0) return;
    // Where the whole of `from` would land, then both rectangles cut down together.
    const IntRect asked = from;
    if (!ClipSource(src, from)) return;
    x += from.x - asked.x;
    y += from.y - asked.y;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + from.w, width_), bottom = std::min(y + from.h, height_);
    if (right <= left || bottom <= top) return;
    alpha = std::clamp(alpha, 0, 255);
    if (blend && alpha == 0) return;
    const int sx = from.x + (left - x);
    const std::uint32_t mod256 = WidenAlpha(static_cast<std::uint32_t>(alpha));
    const bool copy = !blend || (src.opaque && alpha == 255);
    const bool whole = left == 0 && top == 0 && right == width_ && bottom == height_;
    // Whole rows of a solid picture as wide as the canvas are one block of memory on both sides.
    if (copy && src.opaque && sx == 0 && right - left == width_ && src.stride == width_) {
        const std::uint32_t* first = src.pixels + static_cast<std::size_t>(from.y + (top - y)) * src.stride;
        if (whole) {
            LayBackdrop(first, src.stamp);
            return;
        }
        for (int dy = top; dy < bottom; ++dy) Row(dy, 0, width_);
        std::memcpy(pixels_.data() + static_cast<std::size_t>(top) * width_, first,
                    static_cast<std::size_t>(bottom - top) * width_ * sizeof(std::uint32_t));
        return;
    }
    // A copy writes every pixel it covers: over the whole canvas, a clear still due (or the pixels'
    // turn back from a reader's order) is moot.
    if (copy && whole) {
        clearDue_ = false;
        turned_ = false;
    }
    // A draw from a stamped picture is told from others, so that it may be found again in the next
    // pass; the tiles that show it already are left alone.
    bool skipping = false;
    drawing_ = kHeldUnknown;
    if (src.stamp != 0) {
        const DrawKey key{src.pixels, src.stamp, from.x, from.y, from.w, from.h, x, y, alpha, blend};
        drawing_ = static_cast<int>(draws_.size());
        draws_.push_back(key);
        const auto before = std::find(drawsBefore_.begin(), drawsBefore_.end(), key);
        if (before != drawsBefore_.end()) {
            skipping = FindSkipped(left, top, right, bottom, static_cast<int>(before - drawsBefore_.begin()));
        }
    }
    for (int dy = top; dy < bottom; ++dy) {
        const int sy = from.y + (dy - y);
        const std::uint32_t* s = src.pixels + static_cast<std::size_t>(sy) * src.stride;
        if (!copy && src.firstRun != nullptr) {
            const Run* run = src.runs + src.firstRun[sy];
            const Run* last = src.runs + src.firstRun[sy + 1];
            if (skipping) {
                // Each run cut into the pieces outside the skipped tiles.
                for (; run != last && run->begin < sx + (right - left); ++run) {
                    const int b = std::max(run->begin, sx), e = std::min(run->end, sx + (right - left));
                    if (b >= e) continue;
                    const Run cut[1] = {*run};
                    OutsideSkipped(dy, left + (b - sx), left + (e - sx), [&](int a, int z) {
                        BlendRuns([&](int x0, int x1) { return Row(dy, a + x0, a + x1) + a; }, s, cut,
                                  cut + 1, sx + (a - left), sx + (z - left), mod256);
                    });
                }
                continue;
            }
            BlendRuns([&](int x0, int x1) { return Row(dy, left + x0, left + x1) + left; }, s, run, last, sx,
                      sx + (right - left), mod256);
            continue;
        }
        int begin = sx, end = sx + (right - left);
        if (!copy && src.rows != nullptr) {
            begin = std::max(begin, src.rows[sy].begin);
            end = std::min(end, src.rows[sy].end);
        }
        if (begin >= end) continue;
        const auto draw = [&](int a, int z) {
            // Destination columns [a, z): source columns from begin + (a - at).
            const int at = left + (begin - sx);
            std::uint32_t* out = Row(dy, a, z) + a;
            const std::uint32_t* in = s + begin + (a - at);
            const int n = z - a;
            if (copy) {
                if (src.opaque) {
                    std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
                } else {
                    for (int i = 0; i < n; ++i) out[i] = in[i] | kOpaque;
                }
            } else {
                BlendRow(out, in, n, mod256);
            }
        };
        const int at = left + (begin - sx);
        if (skipping) {
            OutsideSkipped(dy, at, at + (end - begin), draw);
        } else {
            draw(at, at + (end - begin));
        }
    }
    drawing_ = kHeldUnknown;
}

bool Canvas::FindSkipped(int left, int top, int right, int bottom, int before) {
    Forget();
    skipped_.Clear();
    bool any = false;
    const int columns = sinceShown_.TileColumns();
    const int r0 = top / TileMask::kTile, r1 = (bottom - 1) / TileMask::kTile;
    const int c0 = left / TileMask::kTile, c1 = (right - 1) / TileMask::kTile;
    for (int r = r0; r <= r1; ++r) {
        if (!deferred_.AnyIn(r * TileMask::kTile, left, right)) continue;
        for (int c = c0; c <= c1; ++c) {
            int& held = holds_[static_cast<std::size_t>(r) * columns + c];
            if (!deferred_.Marked(r, c) || held != before) continue;
            // The tile shows the background and this draw: as it is, it is what drawing would make it.
            deferred_.UnmarkTile(r, c);
            held = drawing_;
            skipped_.MarkTile(r, c);
            any = true;
        }
    }
    return any;
}

template <typename Draw>
void Canvas::OutsideSkipped(int y, int x0, int x1, Draw&& draw) {
    if (!skipped_.AnyIn(y, x0, x1)) {
        draw(x0, x1);
        return;
    }
    const int row = y / TileMask::kTile;
    int a = x0;
    while (a < x1) {
        const int column = a / TileMask::kTile;
        const int tileEnd = std::min((column + 1) * TileMask::kTile, x1);
        if (skipped_.Marked(row, column)) {
            a = tileEnd;
            continue;
        }
        int z = tileEnd;
        while (z < x1 && !skipped_.Marked(row, z / TileMask::kTile)) z = std::min(z + TileMask::kTile, x1);
        draw(a, z);
        a = z;
    }
}

void Canvas::RestoreTile(int row, int column, const std::uint32_t* background) const {
    Forget();
    const int x0 = column * TileMask::kTile, x1 = std::min(x0 + TileMask::kTile, width_);
    const int y0 = row * TileMask::kTile, y1 = std::min(y0 + TileMask::kTile, height_);
    for (int y = y0; y < y1; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width_ + x0;
        std::memcpy(pixels_.data() + at, background + at,
                    static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    }
    deferred_.UnmarkTile(row, column);
    holds_[static_cast<std::size_t>(row) * sinceShown_.TileColumns() + column] = kHeldBackdrop;
    sinceShown_.MarkTile(row, column);
}

void Canvas::RestoreDeferredIn(int y, int x0, int x1) const {
    const int row = y / TileMask::kTile;
    for (int c = x0 / TileMask::kTile, last = (x1 - 1) / TileMask::kTile; c <= last; ++c) {
        if (deferred_.Marked(row, c)) RestoreTile(row, c, backdropCopy_.data());
    }
}

void Canvas::FinishDeferred() const {
    if (deferred_.Empty()) return;
    deferred_.ForEachTile([&](int row, int column) {
        RestoreTile(row, column, backdropCopy_.data());
        sinceBackdrop_.UnmarkTile(row, column);
    });
}

void Canvas::LayBackdrop(const std::uint32_t* first, std::uint64_t stamp) {
    Forget();
    // A clear still due is moot under it; pixels turned for a reader are not the background's.
    const bool same = stamp != 0 && first == backdrop_ && stamp == backdropStamp_ && !turned_;
    if (same) {
        FinishDeferred();
        // Everything else on the canvas is that background still. Of the tiles drawn over since, those
        // that hold one stamped draw wait to see whether it comes again; the rest are copied again.
        const int columns = sinceShown_.TileColumns();
        sinceBackdrop_.ForEachTile([&](int row, int column) {
            if (holds_[static_cast<std::size_t>(row) * columns + column] >= 0) {
                if (copiedFirst_ != first || copiedStamp_ != stamp) {
                    backdropCopy_.assign(first, first + pixels_.size());
                    copiedFirst_ = first;
                    copiedStamp_ = stamp;
                }
                deferred_.MarkTile(row, column);
            } else {
                RestoreTile(row, column, first);
                sinceBackdrop_.UnmarkTile(row, column);
            }
        });
        clearDue_ = false;
    } else {
        std::memcpy(pixels_.data(), first, pixels_.size() * sizeof(std::uint32_t));
        clearDue_ = false;
        turned_ = false;
        sinceShown_.MarkAll();
        sinceBackdrop_.Clear();
        deferred_.Clear();
        std::fill(holds_.begin(), holds_.end(), kHeldBackdrop);
    }
    drawsBefore_.swap(draws_);
    draws_.clear();
    backdrop_ = first;
    backdropStamp_ = stamp;
}

void Canvas::BlitScaled(const PixelView& src, IntRect from, IntRect to, int alpha, bool blend) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    if (from.w == to.w && from.h == to.h) {
        Blit(src, from, to.x, to.y, alpha, blend);
        return;
    }
    const IntRect asked = from;
    if (!ClipSource(src, from)) return;
    const int left = std::max(to.x, 0), top = std::max(to.y, 0);
    const int right = std::min(to.x + to.w, width_), bottom = std::min(to.y + to.h, height_);
    if (right <= left || bottom <= top) return;
    alpha = std::clamp(alpha, 0, 255);
    if (blend && alpha == 0) return;
    const std::uint32_t mod256 = WidenAlpha(static_cast<std::uint32_t>(alpha));
    const bool copy = !blend || (src.opaque && alpha == 255);

    // The source pixel under the centre of destination pixel i, the whole of `asked` stretched over
    // `to` (exact: a centre on the edge between two source pixels takes the later one). Where
    // `asked` hangs off the picture, the pixels it would have drawn there are left alone.
    const auto sample = [](int i, int n, int m) {
        return static_cast<int>(((2 * static_cast<std::int64_t>(i) + 1) * n) /
                                (2 * static_cast<std::int64_t>(m)));
    };
    std::uint32_t columns[4096];
    std::uint32_t gathered[4096];
    int first = -1, n = 0;
    for (int i = 0; i < std::min(right - left, 4096); ++i) {
        const int column = asked.x + sample(left - to.x + i, asked.w, to.w);
        if (column < from.x || column >= from.x + from.w) continue;
        if (first < 0) first = i;
        columns[n++] = static_cast<std::uint32_t>(column);
    }
    if (n == 0) return;
    for (int dy = top; dy < bottom; ++dy) {
        const int sy = asked.y + sample(dy - to.y, asked.h, to.h);
        if (sy < from.y || sy >= from.y + from.h) continue;
        const std::uint32_t* s = src.pixels + static_cast<std::size_t>(sy) * src.stride;
        if (!copy && src.rows != nullptr && src.rows[sy].begin >= src.rows[sy].end) continue;
        std::uint32_t* out = Row(dy, left + first, left + first + n) + left + first;
        if (copy) {
            for (int i = 0; i < n; ++i) out[i] = s[columns[i]] | kOpaque;
        } else {
            // Gathered into a row first, so the mixing runs through the vectorised loop.
            for (int i = 0; i < n; ++i) gathered[i] = s[columns[i]];
            BlendRow(out, gathered, n, mod256);
        }
    }
}

void Canvas::BlitRotated(const PixelView& src, IntRect from, double cx, double cy, double w, double h,
                         double angle, bool flip, int alpha, bool blend) {
    // Where `from` hangs off the picture, the part that exists is drawn where it would have been.
    const IntRect asked = from;
    if (!ClipSource(src, from) || !(std::abs(w) > 0) || !(std::abs(h) > 0)) return;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(w) || !std::isfinite(h) ||
        !std::isfinite(angle)) {
        return;
    }
    alpha = std::clamp(alpha, 0, 255);
    if (blend && alpha == 0) return;
    const std::uint32_t mod256 = WidenAlpha(static_cast<std::uint32_t>(alpha));
    const double c = std::cos(angle), s = std::sin(angle);
    // The bounding box of the turned rectangle, cut to the canvas before it becomes whole numbers.
    const double hw = std::abs(w) / 2, hh = std::abs(h) / 2;
    const double ex = std::abs(c) * hw + std::abs(s) * hh, ey = std::abs(s) * hw + std::abs(c) * hh;
    const int left = static_cast<int>(std::clamp(std::floor(cx - ex), 0.0, static_cast<double>(width_)));
    const int right = static_cast<int>(std::clamp(std::ceil(cx + ex), 0.0, static_cast<double>(width_)));
    const int top = static_cast<int>(std::clamp(std::floor(cy - ey), 0.0, static_cast<double>(height_)));
    const int bottom = static_cast<int>(std::clamp(std::ceil(cy + ey), 0.0, static_cast<double>(height_)));
    const double scaleX = asked.w / std::abs(w), scaleY = asked.h / std::abs(h);
    if (right <= left) return;
    for (int dy = top; dy < bottom; ++dy) {
        std::uint32_t* out = Row(dy, left, right);
        const double py = dy + 0.5 - cy;
        for (int dx = left; dx < right; ++dx) {
            const double px = dx + 0.5 - cx;
            // Turn the pixel centre back by the angle into the picture's own frame.
            double u = c * px + s * py, v = -s * px + c * py;
            if (flip) u = -u;
            const double fu = asked.x + (u + hw) * scaleX, fv = asked.y + (v + hh) * scaleY;
            if (!(fu >= from.x && fv >= from.y && fu < from.x + from.w && fv < from.y + from.h)) continue;
            const std::uint32_t pixel =
                src.pixels[static_cast<std::size_t>(static_cast<int>(fv)) * src.stride +
                           static_cast<int>(fu)];
            if (blend) {
                BlendPixel(out[dx], pixel, mod256);
            } else {
                out[dx] = pixel | kOpaque;
            }
        }
    }
}

void Canvas::FillRow(int y, int x0, int x1, std::uint32_t colour, int alpha) {
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x1 <= x0) return;
    std::uint32_t* out = Row(y, x0, x1);
    if (alpha >= 255) {
        std::fill(out + x0, out + x1, colour | kOpaque);
        return;
    }
    MixColourRow(out + x0, x1 - x0, colour, WidenAlpha(static_cast<std::uint32_t>(alpha)));
}

void Canvas::FillRect(IntRect rect, std::uint32_t colour, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0 || rect.w <= 0 || rect.h <= 0) return;
    const int top = std::max(rect.y, 0), bottom = std::min(rect.y + rect.h, height_);
    colour = InOrder(colour, held_);
    for (int y = top; y < bottom; ++y) FillRow(y, rect.x, rect.x + rect.w, colour, alpha);
}

void Canvas::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, std::uint32_t colour, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0) return;
    colour = InOrder(colour, held_);
    const double ax = x1, ay = y1, bx = x2, by = y2, qx = x3, qy = y3;
    const int top = std::max(std::min({y1, y2, y3}), 0);
    const int bottom = std::min(std::max({y1, y2, y3}), height_);
    const double edges[3][4] = {{ax, ay, bx, by}, {bx, by, qx, qy}, {qx, qy, ax, ay}};
    for (int y = top; y < bottom; ++y) {
        const double py = y + 0.5;
        // Where the row through the pixel centres crosses the edges.
        double lo = 1e18, hi = -1e18;
        int crossings = 0;
        for (const auto& e : edges) {
            const double ey0 = e[1], ey1 = e[3];
            if ((py < std::min(ey0, ey1)) || (py >= std::max(ey0, ey1)) || ey0 == ey1) continue;
            const double x = e[0] + (py - ey0) * (e[2] - e[0]) / (ey1 - ey0);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            ++crossings;
        }
        if (crossings < 2) continue;
        // Pixels whose centre x + 0.5 lies in [lo, hi).
        const int x0 = static_cast<int>(std::ceil(lo - 0.5));
        const int x1 = static_cast<int>(std::ceil(hi - 0.5));
        FillRow(y, x0, x1, colour, alpha);
    }
}

void Canvas::DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0) return;
    colour = InOrder(colour, held_);
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    // Bresenham; a line far outside the canvas still ends, it just paints nothing.
    for (long guard = 0; guard <= static_cast<long>(dx) - dy + 1; ++guard) {
        if (x1 >= 0 && x1 < width_ && y1 >= 0 && y1 < height_) FillRow(y1, x1, x1 + 1, colour, alpha);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += stepY;
        }
    }
}

}  // namespace platform::raster
