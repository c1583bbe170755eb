// How the page shows each finished frame. The game draws on the CPU; the page only copies the
// picture to its canvas, through WebGL (a texture drawn as one quad) or through a 2D canvas
// (putImageData). The 2D canvas is the default: in a browser drawing WebGL on the CPU (no GPU, as
// in the headless browser test on a busy machine) the browser gave the page about 60 animation
// frames a second with it and 32 to 51 with WebGL, although its own copying costs the page one to
// two milliseconds more a frame. The page's address may choose: pelmark.html?present=webgl or
// ?present=canvas.
#include <emscripten.h>

#include "platform/web/web_platform.h"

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

}  // namespace

namespace platform::web {

const char* PresentRenderDriver() {
    switch (PelmarkPresentAsked()) {
        case 1:
            return "opengles2";
        default:
            return "software";
    }
}

}  // namespace platform::web
