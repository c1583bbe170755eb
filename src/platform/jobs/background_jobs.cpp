#include "platform/jobs/background_jobs.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <thread>

#include "platform/jobs/background_priority.h"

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

namespace {

void (*threadExitHook)() = nullptr;

#ifndef __EMSCRIPTEN__
class Worker {
  public:
    ~Worker() { Stop(); }

    void Queue(std::shared_ptr<BackgroundJob> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
            if (!thread_.joinable()) {
                stopping_ = false;
                thread_ = std::thread([this] { Loop(); });
            }
        }
        wake_.notify_one();
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void Loop() {
        LowerThisThreadsPriority();
        for (;;) {
            std::shared_ptr<BackgroundJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) break;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->RunIfWaiting();
        }
        if (threadExitHook != nullptr) threadExitHook();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<BackgroundJob>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}
#endif

}  // namespace

void RunInBackground(std::shared_ptr<BackgroundJob> job) {
#ifndef __EMSCRIPTEN__
    if (job) TheWorker().Queue(std::move(job));
#else
    (void)job;
#endif
}

void SetBackgroundThreadExitHook(void (*hook)()) {
    threadExitHook = hook;
}

void StopBackgroundWork() {
#ifndef __EMSCRIPTEN__
    TheWorker().Stop();
#endif
}

}  // namespace platform::detail
