// The page brings the game's files in packages: the title's (pictures, music, sounds, fonts), which
// the game starts with, then the play scene's and then the rest, fetched while the title shows and
// each written into the game's files as one (packaging/web/page/rest.js, Module.pelmarkRest). A file
// opened before its package has come is waited for, and the page shows how far it has come.
#include <emscripten.h>

#include "platform/core/port.h"
#include "platform/ports/web/web_platform.h"

namespace {

EM_JS(int, PelmarkRestArrived, (), {
    var rest = Module['pelmarkRest'];
    return (!rest || rest.arrived) ? 1 : 0;
});

// There, or never to come: every package is in and the file is still not among them.
EM_JS(int, PelmarkFileHere, (const char* file), {
    var rest = Module['pelmarkRest'];
    return (!rest || rest.arrived || !rest.has || rest.has(UTF8ToString(file))) ? 1 : 0;
});

// The page shows its progress bar while the game waits (Module.pelmarkRest.waiting).
EM_JS(void, PelmarkWaitingForRest, (), {
    var rest = Module['pelmarkRest'];
    if (rest && !rest.arrived && rest.showWaiting) rest.showWaiting();
});

}  // namespace

namespace platform::detail {

bool AllGameFilesPresent() {
    return PelmarkRestArrived() != 0;
}

bool GameFilePresent(const char* file) {
    return PelmarkFileHere(file) != 0;
}

void WaitForGameFiles() {
    PelmarkWaitingForRest();
    web::Pause(20);
}

}  // namespace platform::detail
