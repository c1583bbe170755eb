// Frame pacing of the real window: vsync or a 60 Hz timer.
#include "platform/sdl/pacing.h"

#include <chrono>
#include <thread>

#include "platform/jobs/background_jobs.h"

#ifdef __EMSCRIPTEN__
#include "platform/system/web/web_platform.h"
#endif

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

bool DisplayRunsAt60Hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
    return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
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
// instead of rushing to catch up.
void WaitForTimer() {
#ifdef __EMSCRIPTEN__
    // In the page the browser shows the frame; the loop waits for its animation frames there.
    web::WaitForNextTick();
    return;
#endif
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

void ChoosePacing(SDL_Window* window, SDL_Renderer* renderer) {
    Pacing& p = P();
    p.vsync = DisplayRunsAt60Hz(window) && SDL_RenderSetVSync(renderer, 1) == 0;
    if (!p.vsync) SDL_RenderSetVSync(renderer, 0);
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

// Some drivers accept vsync but do not wait for it (virtual displays): fall back to the timer.
void PaceAfterPresent(SDL_Renderer* renderer) {
    Pacing& p = P();
    if (!p.vsync) return;
    const Clock::time_point now = Clock::now();
    if (p.lastPresent != Clock::time_point{}) {
        p.vsyncCheckTotal += now - p.lastPresent;
        if (++p.vsyncCheckCount == 60) {
            if (p.vsyncCheckTotal / 60 < std::chrono::milliseconds(12)) {
                SDL_RenderSetVSync(renderer, 0);
                p.vsync = false;
                p.timerOrigin = now;
                p.timerFrames = 0;
            }
            p.vsyncCheckCount = 0;
            p.vsyncCheckTotal = {};
        }
    }
    p.lastPresent = now;
}

void RestartPacing() {
    Pacing& p = P();
    p.timerOrigin = Clock::now();
    p.timerFrames = 0;
    p.lastPresent = {};
}

}  // namespace platform::detail
