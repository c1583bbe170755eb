// The page's files live in memory; the settings folder is kept in the browser's IndexedDB (the page
// mounts it before the game starts). A written file is copied there at once: the page's copy runs as
// soon as the game gives the browser control, which is after this pass's rename has put the new
// file in place, so IndexedDB never holds the half-way state.
#include <emscripten.h>

#include "platform/core/port.h"

namespace {

EM_JS(void, PelmarkSaveSoon, (), {
    if (Module['pelmarkSaveSoon']) Module['pelmarkSaveSoon']();
});

}  // namespace

namespace platform::detail {

bool SyncToDisk(std::FILE*) {
    PelmarkSaveSoon();
    return true;
}

bool KeepToOwner(std::FILE*) {
    return true;  // the page's files are the page's own
}

}  // namespace platform::detail
