#pragma once
// Work that can be done ahead, on a background thread, but whose result someone will wait for:
// decoding picture files. A job runs exactly once, on the worker or on the first thread that needs
// its result, so waiting for a job the worker has not reached yet costs no more than doing it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::detail {

class BackgroundJob {
  public:
    // `what` names the work for the one line said on stderr should it throw ("decoding pic/x.png").
    // `pixels`: the size of the picture the work decodes, when known (0 = small or unknown); the
    // game thread takes only jobs up to a bound into the idle time between frames.
    explicit BackgroundJob(std::function<void()> work, std::string what = "a background job",
                           long long pixels = 0)
        : work_(std::move(work)), what_(std::move(what)), pixels_(pixels) {}

    // Runs the work here unless it has been started elsewhere, and returns once it is done.
    void Finish();
    bool Done();
    // For the worker: runs the work if nobody has started it yet.
    void RunIfWaiting();
    long long Pixels() const { return pixels_; }

  private:
    enum class State { Waiting, Running, Done };
    bool Claim();
    void Run();

    std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Waiting;
    // Set with state_ becoming Done: pictures ask for their job on every draw, and once it is done
    // that costs a single load instead of a lock.
    std::atomic<bool> finished_{false};
    std::function<void()> work_;
    std::string what_;
    long long pixels_ = 0;
};

// Queues a job for the background worker, started on first use. Jobs run in the order queued.
// Without threads (the browser build) jobs run only in the idle time between frames (RunQueuedJobHere)
// or when first finished.
void RunInBackground(std::shared_ptr<BackgroundJob> job);
// The largest picture the game thread decodes in its idle time: about 6 ms on a slow core.
inline constexpr long long kLargestIdleJob = 1 << 20;
// A piece of work cut small on purpose (a band of a movie picture's rows), which names its size: a
// fraction of a millisecond on a slow core, so it fits a gap too short for anything else.
inline constexpr long long kIdlePiece = 1 << 15;

// How long the gap before the next frame is: long enough for any job up to kLargestIdleJob, or only
// for the pieces of at most kIdlePiece pixels (jobs of unknown size wait for a long gap).
enum class IdleGap { Long, Short };

// Runs the next queued job that nobody has started yet, here, if it is small enough for the idle
// time between two frames (`gap`). False when there is none.
// The frame loop calls this while it waits for the next frame: on a machine with one core, or a
// busy one, the worker below the game thread's priority may get no time at all, and the browser
// has no worker.
bool RunQueuedJobHere(IdleGap gap = IdleGap::Long);

// Called on the worker thread as it ends, for libraries that keep per-thread state (SDL's error text).
void SetBackgroundThreadExitHook(void (*hook)());
// Lets the job in hand finish, drops the rest (their owners still run them when they need them)
// and stops the worker. Queuing again starts a new one.
void StopBackgroundWork();

}  // namespace platform::detail
