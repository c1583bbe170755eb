// How the page shows each finished frame. The game draws on the CPU; the page only copies the
// picture to its canvas, through WebGL (SDL's renderer: a texture drawn as one quad) or through a
// 2D canvas (here: the game's own picture turned into the canvas' byte order where it lies, one
// pass in WebAssembly with SIMD, then putImageData straight from it; SDL's own 2D path copied the
// frame four times, and a copy of the frame turned into a picture of its own cost a pass more of
// memory written).
// The 2D canvas is the default: in a browser drawing WebGL on the CPU (no GPU, as in the headless
// browser test on a busy machine) the browser gave the page about 60 animation frames a second with
// it and 13 to 57 with WebGL. The page's address may choose: pelmark.html?present=webgl or
// ?present=canvas.
#include <emscripten.h>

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

// Puts the frame, already in the canvas' byte order (R, G, B, A) at `rgba` in the game's memory,
// on the canvas' 2D context. The ImageData is a view of that memory, so the only copy is the
// browser's own; it is made again when the memory has grown (the old view is then gone).
EM_JS(void, PelmarkPutFrame, (const void* rgba, int width, int height), {
    var canvas = Module['canvas'];
    var page = Module['pelmarkPage'];
    var memory = HEAPU8.buffer;
    if (!page || page.canvas !== canvas || page.width !== width || page.height !== height || page.rgba !== rgba ||
        page.memory !== memory) {
        var ctx = page && page.canvas === canvas ? page.ctx : canvas.getContext('2d', {alpha: false});
        var image = new ImageData(new Uint8ClampedArray(memory, rgba, width * height * 4), width, height);
        page = Module['pelmarkPage'] = {canvas: canvas, ctx: ctx, image: image, width: width, height: height,
                                        rgba: rgba, memory: memory};
    }
    page.ctx.putImageData(page.image, 0, 0);
});

}  // namespace

namespace platform::web {

bool PagePresentsFrames() { return PelmarkPresentAsked() != 1; }

void PresentFrame(const void* pixels, int width, int height) {
    PelmarkPutFrame(pixels, width, height);
}

}  // namespace platform::web
