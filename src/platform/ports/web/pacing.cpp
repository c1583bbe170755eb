// Frame pacing in the browser. The frame loop keeps its native shape: Present() waits here, and
// Asyncify unwinds the stack into the browser's event loop until an animation frame arrives.
#include <emscripten.h>

#include "platform/core/port.h"
#include "platform/jobs/background_jobs.h"
#include "platform/ports/web/web_platform.h"

namespace {

EM_ASYNC_JS(void, PelmarkPause, (int ms),
            { await new Promise(function(resolve) { setTimeout(resolve, ms); }); });

// Resolves with the animation frame's time stamp (milliseconds, the clock of performance.now()).
EM_ASYNC_JS(double, PelmarkNextAnimationFrame, (),
            { return await new Promise(function(resolve) { requestAnimationFrame(resolve); }); });

// Passes and shown frames so far, for the page and the browser test (Module.pelmarkPasses, ...),
// and what the game's own code took in each of the last passes, in milliseconds: its update, draw
// and the copy of the frame to the page's canvas (Module.pelmarkPassMs[pass % its length]), and the
// background jobs run while the pass waited (Module.pelmarkJobMs, the same way).
EM_JS(void, PelmarkCountPass, (int shown, double workMs, double jobMs), {
    var passes = (Module['pelmarkPasses'] || 0) + 1;
    Module['pelmarkPasses'] = passes;
    if (shown) Module['pelmarkFramesShown'] = (Module['pelmarkFramesShown'] || 0) + 1;
    var costs = Module['pelmarkPassMs'];
    var jobs = Module['pelmarkJobMs'];
    if (!costs) costs = Module['pelmarkPassMs'] = new Float32Array(1024);
    if (!jobs) jobs = Module['pelmarkJobMs'] = new Float32Array(1024);
    costs[passes % costs.length] = workMs;
    jobs[passes % jobs.length] = jobMs;
});

// Whether the page asked for passes back to back (Module.pelmarkUnpaced: its test run, which plays an
// input script for its trace rather than for a player's eyes).
EM_JS(int, PelmarkUnpacedAsked, (), { return Module['pelmarkUnpaced'] ? 1 : 0; });

// Gives the browser its turn (events, drawing) and comes back at once: a message to the page's own
// port, which no timer clamping slows down.
EM_ASYNC_JS(void, PelmarkYield, (), {
    var yielder = Module['pelmarkYielder'];
    if (!yielder) {
        var channel = new MessageChannel();
        yielder = Module['pelmarkYielder'] = {port : channel.port2, resume : null};
        channel.port1.onmessage = function() {
            var resume = yielder.resume;
            yielder.resume = null;
            if (resume) resume();
        };
    }
    await new Promise(function(resolve) {
        yielder.resume = resolve;
        yielder.port.postMessage(0);
    });
});

constexpr double kPeriod = 1000.0 / 60.0;
// Passes run back to back without showing a frame at most this many times in a row: enough to
// keep 60 passes a second on a display (or a busy machine) giving 8 frames a second.
constexpr int kMaxUnshown = 7;
// A loop further behind than this (a hidden tab, a long stall) starts a new schedule instead of
// rushing to catch up; shorter hitches of a slow display are made up over the next frames.
constexpr double kFarBehind = 15 * kPeriod;

// Pass n is due at origin + n * kPeriod. Each animation frame runs the passes due by its time stamp,
// rounded to the nearest pass, and shows the last: on a 60 Hz display that is one pass a frame
// whatever the frames' phase against the schedule, on a 30 Hz one two, on a 120 Hz one every other
// frame. Passes are counted against the frame's time stamp only, never against the time the
// previous pass happened to end, so a pass that ends late does not make the next one skip a frame.
double origin = 0.0;
long scheduled = 0;      // passes given their place in the schedule so far
double frameTime = 0.0;  // time stamp of the last animation frame
int unshown = 0;
double workStart = 0.0;  // when the pass now ending left the wait (0 before the first)

bool PassDueBy(double time) {
    return origin + (scheduled + 1) * kPeriod <= time + kPeriod / 2;
}

// The page has no worker thread: queued background work (decoding pictures, reading movies ahead)
// runs here while the pass waits, when at least this much time is left before the next one; with
// less, down to the second margin, only the pieces cut small (a band of a movie picture's rows).
constexpr double kIdleJobMargin = 8.0;
constexpr double kIdlePieceMargin = 3.0;

}  // namespace

namespace platform::web {

void Pause(int ms) {
    // A pause (the page without the focus) is no work of the pass it falls in.
    const double start = emscripten_get_now();
    PelmarkPause(ms);
    if (workStart > 0.0) workStart += emscripten_get_now() - start;
}

void WaitForNextTick() {
    const double now = emscripten_get_now();
    const double workMs = workStart > 0.0 ? now - workStart : 0.0;
    static const bool unpaced = PelmarkUnpacedAsked() != 0;
    if (unpaced) {
        // Every pass shown; queued work is done when a pass needs its result.
        PelmarkYield();
        PelmarkCountPass(1, workMs, 0.0);
        workStart = emscripten_get_now();
        return;
    }
    if (frameTime > 0.0 && PassDueBy(frameTime) && unshown < kMaxUnshown) {
        ++scheduled;
        ++unshown;
        PelmarkCountPass(0, workMs, 0.0);
        workStart = emscripten_get_now();
        return;
    }
    if (frameTime > 0.0) {
        for (;;) {
            const double left = frameTime + kPeriod - emscripten_get_now();
            if (left < kIdlePieceMargin) break;
            using platform::detail::IdleGap;
            if (!platform::detail::RunQueuedJobHere(left >= kIdleJobMargin ? IdleGap::Long : IdleGap::Short))
                break;
        }
    }
    const double jobMs = emscripten_get_now() - now;
    double time = PelmarkNextAnimationFrame();
    if (frameTime == 0.0 || time > origin + (scheduled + 1) * kPeriod + kFarBehind) {
        // The first frame, or one after a long stall: the schedule starts over at this frame.
        origin = time - (scheduled + 1) * kPeriod;
    }
    while (!PassDueBy(time)) time = PelmarkNextAnimationFrame();
    frameTime = time;
    ++scheduled;
    unshown = 0;
    PelmarkCountPass(1, workMs, jobMs);
    workStart = emscripten_get_now();
}

}  // namespace platform::web

namespace platform::detail {

// The browser paces the loop: its animation frames are the ticks.
bool WaitForSystemFrameTick() {
    web::WaitForNextTick();
    return true;
}

}  // namespace platform::detail
