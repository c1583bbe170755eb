// How the page shows each finished frame. The game draws on the CPU; the page only copies the
// picture to its canvas, through WebGL (SDL's renderer: a texture drawn as one quad) or through a
// 2D canvas (here: the game's own picture, held in the canvas' byte order, handed to putImageData
// straight from the game's memory, and only the tiles that changed since the frame before; SDL's own
// 2D path copied the whole frame four times).
// The 2D canvas is the default: in a browser drawing WebGL on the CPU (no GPU, as in the headless
// browser test on a busy machine) the browser gave the page about 60 animation frames a second with
// it and 13 to 57 with WebGL. The page's address may choose: pelmark.html?present=webgl or
// ?present=canvas.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/raster/canvas.h"

#include "platform/ports/web/web_platform.h"

namespace {

// 1 for WebGL, 2 for the 2D canvas, 0 when the address does not say; an unknown choice is
// reported on the console and left to the default.
EM_JS(int, PelmarkPresentAsked, (), {
    var asked = null;
    try {
        asked = new URLSearchParams(window.location.search).get('present');
    } catch (e) {
        return 0;
    }
    if (asked === null || asked.length === 0) return 0;
    if (asked === 'webgl') return 1;
    if (asked === 'canvas') return 2;
    console.warn('pelmark: present=' + asked + ' is not webgl or canvas; using the default');
    return 0;
});

// Puts the frame, in the canvas' byte order (R, G, B, A) at `rgba` in the game's memory, on the
// canvas' 2D context: when the canvas still holds the frame put before, only the `count` rectangles at
// `rects` (x0, y0, x1, y1 each; none when nothing changed), else the whole (and always the whole when
// `count` is -1). The ImageData is a view of that memory, so the only copy is the browser's own; it is
// made again when the memory has grown (the old view is then gone). Whatever empties the canvas (its
// size set, even to the same, as a resize of the window does; its context lost or given back) makes
// the next put whole: an observer of its size and its context's events say so, at once for a change in
// this very task (taken from the observer), otherwise as it comes.
EM_JS(void, PelmarkPutFrame, (const void* rgba, int width, int height, const int* rects, int count), {
    var canvas = Module['canvas'];
    var page = Module['pelmarkPage'];
    var memory = HEAPU8.buffer;
    var whole = count < 0;
    if (!page || page.canvas !== canvas || page.width !== width || page.height !== height || page.rgba !== rgba ||
        page.memory !== memory) {
        var same = page && page.canvas === canvas;
        var ctx = same ? page.ctx : canvas.getContext('2d', {alpha: false});
        var image = new ImageData(new Uint8ClampedArray(memory, rgba, width * height * 4), width, height);
        var held = same ? page.held : null;
        if (!held) {
            held = {emptied: true, watch: null, wholeCost: 0, wholePuts: 0, partsCost: 0, partsPuts: 0};
            var emptied = function() { held.emptied = true; };
            held.watch = new MutationObserver(emptied);
            held.watch.observe(canvas, {attributes: true, attributeFilter: ['width', 'height']});
            canvas.addEventListener('contextlost', emptied);
            canvas.addEventListener('contextrestored', emptied);
        }
        page = Module['pelmarkPage'] = {canvas: canvas, ctx: ctx, image: image, width: width, height: height,
                                        rgba: rgba, memory: memory, held: held};
        whole = true;
    }
    var held = page.held;
    if (held.watch.takeRecords().length > 0 || held.emptied) whole = true;
    held.emptied = false;
    // An engine whose puts of parts cost more than a whole put (WebKit copies its whole canvas for
    // each) gets whole frames from then on: found from the time the puts of either kind took.
    if (held.partsCost > held.wholeCost && held.partsPuts >= 10 && held.wholePuts >= 3) whole = true;
    var start = performance.now();
    if (whole) {
        page.ctx.putImageData(page.image, 0, 0);
        held.wholeCost = (held.wholeCost * held.wholePuts + performance.now() - start) / (held.wholePuts + 1);
        held.wholePuts++;
    } else if (count > 0) {
        for (var i = 0; i < count; i++) {
            var at = (rects >> 2) + i * 4;
            var x0 = HEAP32[at], y0 = HEAP32[at + 1];
            page.ctx.putImageData(page.image, 0, 0, x0, y0, HEAP32[at + 2] - x0, HEAP32[at + 3] - y0);
        }
        held.partsCost = (held.partsCost * held.partsPuts + performance.now() - start) / (held.partsPuts + 1);
        held.partsPuts++;
    }
    var after = Module['pelmarkAfterPut'];
    if (after) after(page.ctx, page.image, whole);
});

// The changed tiles as rectangles for PelmarkPutFrame: each stretch of a tile row, stacked onto the
// rectangle above it where the row above had the very same stretch (a picture's edges, a drop falling
// straight), x0, y0, x1, y1 each; `whole` when there are so many, or they cover so much, that one put
// of the whole frame costs less (each put costs the browser about as much as a few thousand pixels).
constexpr std::size_t kMostRects = 64;

const std::vector<int>& ChangedRects(const platform::raster::TileMask& changed, bool& whole) {
    static std::vector<int> rects;
    rects.clear();
    whole = false;
    long long pixels = 0;
    bool tooMany = false;
    changed.ForEachStretch([&](int x0, int y0, int x1, int y1) {
        if (tooMany) return;
        pixels += static_cast<long long>(x1 - x0) * (y1 - y0);
        for (std::size_t r = 0; r < rects.size(); r += 4) {
            if (rects[r] == x0 && rects[r + 2] == x1 && rects[r + 3] == y0) {
                rects[r + 3] = y1;
                return;
            }
        }
        if (rects.size() / 4 == kMostRects) {
            tooMany = true;
            return;
        }
        rects.insert(rects.end(), {x0, y0, x1, y1});
    });
    whole = tooMany || 3 * pixels > 2LL * changed.Width() * changed.Height();
    return rects;
}

}  // namespace

namespace platform::web {

bool PagePresentsFrames() { return PelmarkPresentAsked() != 1; }

void PresentFrame(raster::Canvas& frame) {
    const std::uint32_t* pixels = frame.PixelsInCanvasOrder();
    bool whole = false;
    const std::vector<int>& rects = ChangedRects(frame.ChangedSinceShown(), whole);
    PelmarkPutFrame(pixels, frame.Width(), frame.Height(), rects.data(), whole ? -1 : static_cast<int>(rects.size() / 4));
    frame.MarkShown();
}

}  // namespace platform::web
