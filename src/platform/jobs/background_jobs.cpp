// The job itself, on every system. Where jobs wait and who runs them differs: a worker thread
// (ports/shared/threads/background_worker.cpp) or, in the browser, only the game thread
// (ports/web/background_worker.cpp).
#include "platform/jobs/background_jobs.h"

#include <cstdio>
#include <exception>

namespace platform::detail {

bool BackgroundJob::Claim() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Waiting) return false;
    state_ = State::Running;
    return true;
}

void BackgroundJob::Run() {
    // Work that fails (out of memory for a picture, say) leaves its result empty; whoever waits for
    // it must still be let go. The failure is said once: the job never runs again.
    try {
        work_();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelmark: %s failed: %s\n", what_.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "pelmark: %s failed\n", what_.c_str());
    }
    std::function<void()>().swap(work_);  // whatever the work held goes now, not with the job
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Done;
        finished_.store(true, std::memory_order_release);
    }
    done_.notify_all();
}

void BackgroundJob::RunIfWaiting() {
    if (Claim()) Run();
}

void BackgroundJob::Finish() {
    if (finished_.load(std::memory_order_acquire)) return;
    if (Claim()) {
        Run();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return state_ == State::Done; });
}

bool BackgroundJob::Done() {
    return finished_.load(std::memory_order_acquire);
}

}  // namespace platform::detail
