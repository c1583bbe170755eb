// How the page shows each finished frame. The game draws on the CPU; the page only copies the
// picture to its canvas, through WebGL (SDL's renderer: a texture drawn as one quad) or through a
// 2D canvas (here: one pass turning the game's pixels into the canvas' byte order, then
// putImageData; SDL's own 2D path copied the frame four times). The 2D canvas is the default: in a
// browser drawing WebGL on the CPU (no GPU, as in the headless browser test on a busy machine) the
// browser gave the page about 60 animation frames a second with it and 13 to 57 with WebGL. The
// page's address may choose: pelmark.html?present=webgl or ?present=canvas.
#include <emscripten.h>

#include "platform/system/web/web_platform.h"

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

// Copies the game's frame (0xAARRGGBB words) into the canvas' 2D context in one pass, opaque.
EM_JS(void, PelmarkPutFrame, (const void* pixels, int width, int height), {
    var canvas = Module['canvas'];
    var page = Module['pelmarkPage'];
    if (!page || page.canvas !== canvas || page.width !== width || page.height !== height) {
        var ctx = canvas.getContext('2d', {alpha: false});
        var image = ctx.createImageData(width, height);
        page = Module['pelmarkPage'] = {canvas: canvas, ctx: ctx, image: image, width: width, height: height,
                                        words: new Uint32Array(image.data.buffer)};
    }
    var words = page.words;
    var from = pixels >> 2;
    var n = width * height;
    var heap = HEAPU32;
    for (var i = 0; i < n; i++) {
        var v = heap[from + i];
        words[i] = 0xFF000000 | (v & 0xFF00) | ((v >>> 16) & 0xFF) | ((v & 0xFF) << 16);
    }
    page.ctx.putImageData(page.image, 0, 0);
});

}  // namespace

namespace platform::web {

bool PagePresentsFrames() { return PelmarkPresentAsked() != 1; }

void PresentFrame(const void* pixels, int width, int height) { PelmarkPutFrame(pixels, width, height); }

}  // namespace platform::web
