// Frame pacing in the browser. The frame loop keeps its native shape: Present() waits here, and
// Asyncify unwinds the stack into the browser's event loop until an animation frame arrives.
#include <emscripten.h>

#include "platform/jobs/background_jobs.h"
#include "platform/web/web_platform.h"

namespace {

EM_ASYNC_JS(void, PelmarkPause, (int ms), {
    await new Promise(function(resolve) { setTimeout(resolve, ms); });
});

// Resolves with the animation frame's time stamp (milliseconds, the clock of performance.now()).
EM_ASYNC_JS(double, PelmarkNextAnimationFrame, (), {
    return await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

// Passes and shown frames so far, for the page and the browser test (Module.pelmarkPasses, ...).
EM_JS(void, PelmarkCountPass, (int shown), {
    Module['pelmarkPasses'] = (Module['pelmarkPasses'] || 0) + 1;
    if (shown) Module['pelmarkFramesShown'] = (Module['pelmarkFramesShown'] || 0) + 1;
});

constexpr double kPeriod = 1000.0 / 60.0;
// An animation frame this close before a pass is due counts as on time (frame times jitter).
constexpr double kEarly = kPeriod / 4.0;
// Passes run back to back without showing a frame at most this many times in a row: enough to
// keep 60 passes a second on a display (or a busy machine) giving 8 frames a second.
constexpr int kMaxUnshown = 7;
// A loop further behind than this (a hidden tab, a long stall) starts a new schedule instead of
// rushing to catch up; shorter hitches of a slow display are made up over the next frames.
constexpr double kFarBehind = 15 * kPeriod;

double due = 0.0;  // time the next pass should start
int unshown = 0;

// The page has no worker thread: queued background work (decoding pictures, reading movies ahead)
// runs here while the pass waits, when at least this much time is left before the next one.
constexpr double kIdleJobMargin = 8.0;

}  // namespace

namespace platform::web {

void Pause(int ms) { PelmarkPause(ms); }

void WaitForNextTick() {
    double now = emscripten_get_now();
    if (due == 0.0) due = now;
    due += kPeriod;
    if (now > due + kFarBehind) due = now;
    if (now >= due - kEarly && unshown < kMaxUnshown) {
        ++unshown;
        PelmarkCountPass(0);
        return;
    }
    while (due - emscripten_get_now() >= kIdleJobMargin && platform::detail::RunQueuedJobHere()) {
    }
    do {
        now = PelmarkNextAnimationFrame();
    } while (now < due - kEarly);
    unshown = 0;
    PelmarkCountPass(1);
}

}  // namespace platform::web
