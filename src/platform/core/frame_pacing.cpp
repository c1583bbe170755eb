// Frame pacing of the real window (and of a benchmark's headless run): 60 frames a second, by vsync
// where the back end found it works, else by a timer.
#include <chrono>
#include <thread>

#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/jobs/background_jobs.h"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000LL / 60);

struct Pacing {
    bool vsync = false;
    Clock::time_point timerOrigin{};
    long timerFrames = 0;
    Clock::time_point lastPresent{};
    Clock::duration vsyncCheckTotal{};
    int vsyncCheckCount = 0;
};

Pacing& P() {
    static Pacing pacing;
    return pacing;
}

// Time left before the next frame is due goes to queued background work (pictures, movies read
// ahead): the worker, below the game thread's priority, may get no time on a busy or one-core
// machine. A job starts only with this much time left, so that it ends before the frame is due.
constexpr auto kIdleJobMargin = std::chrono::milliseconds(8);

void RunJobsWhileIdle(Clock::time_point deadline) {
    while (deadline - Clock::now() >= kIdleJobMargin && RunQueuedJobHere()) {
    }
}

// Sleeps until the next 1/60 s tick of the timer; a loop that fell far behind starts a new origin
// instead of rushing to catch up. A system with ticks of its own (the browser) waits for those.
void WaitForTimer() {
    if (WaitForSystemFrameTick()) return;
    Pacing& p = P();
    ++p.timerFrames;
    const Clock::time_point deadline = p.timerOrigin + p.timerFrames * kFramePeriod;
    const Clock::time_point now = Clock::now();
    if (now > deadline + 4 * kFramePeriod) {
        p.timerOrigin = now;
        p.timerFrames = 0;
        return;
    }
    RunJobsWhileIdle(deadline);
    std::this_thread::sleep_until(deadline);
}

}  // namespace

void UseVsync(bool vsync) {
    Pacing& p = P();
    p.vsync = vsync;
    p.timerFrames = 0;
    p.timerOrigin = Clock::now();
    p.vsyncCheckCount = 0;
    p.vsyncCheckTotal = {};
}

void PaceBeforePresent() {
    Pacing& p = P();
    if (!p.vsync) {
        WaitForTimer();
    } else if (p.lastPresent != Clock::time_point{}) {
        RunJobsWhileIdle(p.lastPresent + kFramePeriod);
    }
}

// Vsync is measured over a second of presents: frames that came faster than 12 ms apart on average
// were not held back by it.
bool PaceAfterPresent() {
    Pacing& p = P();
    if (!p.vsync) return false;
    bool vsyncFailed = false;
    const Clock::time_point now = Clock::now();
    if (p.lastPresent != Clock::time_point{}) {
        p.vsyncCheckTotal += now - p.lastPresent;
        if (++p.vsyncCheckCount == 60) {
            if (p.vsyncCheckTotal / 60 < std::chrono::milliseconds(12)) {
                vsyncFailed = true;
                p.vsync = false;
                p.timerOrigin = now;
                p.timerFrames = 0;
            }
            p.vsyncCheckCount = 0;
            p.vsyncCheckTotal = {};
        }
    }
    p.lastPresent = now;
    return vsyncFailed;
}

void RestartPacing() {
    Pacing& p = P();
    p.timerOrigin = Clock::now();
    p.timerFrames = 0;
    p.lastPresent = {};
}

}  // namespace platform::detail
