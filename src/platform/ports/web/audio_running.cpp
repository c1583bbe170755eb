// Whether the page's audio runs. SDL's audio driver keeps its AudioContext in Module.SDL2 and
// resumes it on the first click or key (autoResumeAudioContext).
#include <emscripten.h>

#include "platform/ports/web/web_platform.h"

namespace {

EM_JS(int, PelmarkAudioContextRunning, (), {
    var sdl = Module['SDL2'];
    return (sdl && sdl.audioContext && sdl.audioContext.state === 'running') ? 1 : 0;
});

}  // namespace

namespace platform::web {

bool AudioRunning() { return PelmarkAudioContextRunning() != 0; }

}  // namespace platform::web
