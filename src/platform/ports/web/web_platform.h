#pragma once
// The browser build's side of the platform layer (compiled only by Emscripten; see cmake/web.cmake).
#include <string>

namespace platform::raster {
class Canvas;
}

namespace platform::web {

// Gives control back to the browser (so the page is drawn and events arrive) until the next pass
// is due. Passes run 60 times a second whatever the display's refresh rate: on a faster display
// some animation frames are skipped, on a slower one some passes run without waiting.
void WaitForNextTick();

// Gives control back to the browser for about `ms` milliseconds (what SDL_Delay does natively).
void Pause(int ms);

// Whether the browser is playing the audio device's output yet. Browsers hold audio back until the
// page gets a click or a key; until then the sounds' time runs on with the frames instead.
bool AudioRunning();

// Whether the page copies the game's frames to its canvas itself (a 2D canvas, PresentFrame) rather
// than through SDL's renderer (WebGL): true unless the page's address asks for ?present=webgl.
bool PagePresentsFrames();
// Shows a finished frame on the page's canvas (of the frame's own size; the page scales it): only the
// tiles changed since the frame shown before, when the canvas still holds that one; the frame is then
// marked shown.
void PresentFrame(raster::Canvas& frame);

}  // namespace platform::web
