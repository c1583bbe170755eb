// How the page shows each finished frame. The game draws on the CPU; the page only copies the
// picture to its canvas, through WebGL (SDL's renderer: a texture drawn as one quad) or through a
// 2D canvas (here: one pass turning the game's pixels into the canvas' byte order, then
// putImageData straight from the game's memory; SDL's own 2D path copied the frame four times).
// The 2D canvas is the default: in a browser drawing WebGL on the CPU (no GPU, as in the headless
// browser test on a busy machine) the browser gave the page about 60 animation frames a second with
// it and 13 to 57 with WebGL. The page's address may choose: pelmark.html?present=webgl or
// ?present=canvas.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ports/web/web_platform.h"
#include "platform/raster/blend_rows.h"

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
    if (asked === null || asked === '') return 0;
    if (asked === 'webgl') return 1;
    if (asked === 'canvas') return 2;
    console.warn('pelmark: present=' + asked + ' is not webgl or canvas; using the default');
    return 0;
});

// Puts the frame, already in the canvas' byte order (R, G, B, A) at `rgba` in the game's memory,
// on the canvas' 2D context: only its bands of rows that changed since the last frame (`bands`
// holds `count` pairs of first row and row past the last), or the whole of it when the canvas may
// have lost the last one. The ImageData is a view of that memory, so the only copy is the
// browser's own; it is made again when the memory has grown (the old view is then gone).
EM_JS(void, PelmarkPutFrame, (const void* rgba, int width, int height, const int* bands, int count), {
    var canvas = Module['canvas'];
    var page = Module['pelmarkPage'];
    var memory = HEAPU8.buffer;
    var whole = false;
    if (!page || page.canvas !== canvas || page.width !== width || page.height !== height || page.rgba !== rgba ||
        page.memory !== memory) {
        var ctx = page && page.canvas === canvas ? page.ctx : canvas.getContext('2d', {alpha: false});
        var image = new ImageData(new Uint8ClampedArray(memory, rgba, width * height * 4), width, height);
        var known = page && page.canvas === canvas;
        page = Module['pelmarkPage'] = {canvas: canvas, ctx: ctx, image: image, width: width, height: height,
                                        rgba: rgba, memory: memory, cleared: known ? page.cleared : true};
        if (!known) {
            // Setting a canvas' width or height (even to the same value, as SDL may) clears it:
            // the next frame is then put whole.
            ['width', 'height'].forEach(function(name) {
                var d = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, name);
                if (!d || !d.set || Object.prototype.hasOwnProperty.call(canvas, name)) return;
                Object.defineProperty(canvas, name, {
                    configurable: true,
                    enumerable: d.enumerable,
                    get: function() { return d.get.call(this); },
                    set: function(v) {
                        var p = Module['pelmarkPage'];
                        if (p && p.canvas === this) p.cleared = true;
                        d.set.call(this, v);
                    }
                });
            });
            // A 2D context the browser dropped (short of memory) comes back blank.
            canvas.addEventListener('contextrestored', function() {
                var p = Module['pelmarkPage'];
                if (p && p.canvas === canvas) p.cleared = true;
            });
        }
        whole = true;
    }
    if (page.cleared || whole || canvas.width !== width || canvas.height !== height) {
        page.cleared = false;
        page.ctx.putImageData(page.image, 0, 0);
        return;
    }
    for (var i = 0; i < count; i++) {
        var top = HEAP32[(bands >> 2) + 2 * i], bottom = HEAP32[(bands >> 2) + 2 * i + 1];
        page.ctx.putImageData(page.image, 0, 0, 0, top, width, bottom - top);
    }
});

// The frame in the canvas' byte order, opaque, as last put on the canvas. The loop is the page's
// part of every pass: in WebAssembly (with SIMD, four pixels a shuffle) rather than in JavaScript,
// which took a pixel at a time.
std::vector<std::uint32_t> pageFrame;

// Rows that changed, joined into bands: a gap of fewer rows than this between two changed ones is
// put with them (a call to putImageData costs more than a few rows), and past the last band allowed
// the rest joins it.
constexpr int kBandGap = 16;
constexpr int kMostBands = 8;

}  // namespace

namespace platform::web {

bool PagePresentsFrames() { return PelmarkPresentAsked() != 1; }

void PresentFrame(const void* pixels, int width, int height) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool fresh = pageFrame.size() != n;
    if (fresh) pageFrame.assign(n, 0);
    // 0xAARRGGBB words to the bytes R, G, B, A (little-endian 0xFFBBGGRR), row by row over the frame
    // put last: in play most rows are as they were (the movie changes its picture every sixth pass,
    // the drops a few rows each), and the browser copies only the rows it is handed.
    int bands[2 * kMostBands];
    int count = 0;
    const auto* in = static_cast<const std::uint32_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const bool changed =
            raster::ToCanvasBytesChanged(pageFrame.data() + at, in + at, static_cast<std::size_t>(width)) || fresh;
        if (!changed) continue;
        if (count > 0 && (y - bands[2 * count - 1] < kBandGap || count == kMostBands)) {
            bands[2 * count - 1] = y + 1;
        } else {
            bands[2 * count] = y;
            bands[2 * count + 1] = y + 1;
            ++count;
        }
    }
    PelmarkPutFrame(pageFrame.data(), width, height, bands, count);
}

}  // namespace platform::web
