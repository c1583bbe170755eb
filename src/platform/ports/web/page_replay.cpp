// The page's "Save replay": the session has been recorded since its start (the page passes
// --record); a replay is whole only with its end line, so saving ends the recording there and the
// page hands the file over.
#include <emscripten.h>

#include "platform/core/core_parts.h"

// 1 when the replay file is finished and complete (also when it already was), 0 when writing it failed.
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_finish_replay() {
    return platform::detail::RecorderClose() ? 1 : 0;
}
