#include "platform/jobs/background_jobs.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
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

// The largest picture the game thread decodes in its idle time: about 6 ms on a slow core.
constexpr long long kLargestIdleJob = 1 << 20;

// Jobs not yet taken, in the order queued. The worker takes from the front; so does the game
// thread in its idle time.
class JobQueue {
  public:
    void Push(std::shared_ptr<BackgroundJob> job) { queue_.push_back(std::move(job)); }
    // The first job not larger than `largest`; larger ones stay for the worker (or for whoever
    // needs their result first).
    std::shared_ptr<BackgroundJob> Take(long long largest) {
        for (auto it = queue_.begin(); it != queue_.end();) {
            if ((*it)->Done()) {  // finished by whoever needed it first
                it = queue_.erase(it);
                continue;
            }
            if ((*it)->Pixels() > largest) {
                ++it;
                continue;
            }
            std::shared_ptr<BackgroundJob> job = std::move(*it);
            queue_.erase(it);
            return job;
        }
        return nullptr;
    }
    bool Empty() const { return queue_.empty(); }
    void Clear() { queue_.clear(); }

  private:
    std::deque<std::shared_ptr<BackgroundJob>> queue_;
};

#ifndef __EMSCRIPTEN__
class Worker {
  public:
    ~Worker() { Stop(); }

    void Queue(std::shared_ptr<BackgroundJob> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.Push(std::move(job));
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
            queue_.Clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<BackgroundJob> TakeSmall() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.Take(kLargestIdleJob);
    }

  private:
    void Loop() {
        LowerThisThreadsPriority();
        for (;;) {
            std::shared_ptr<BackgroundJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.Empty(); });
                if (stopping_) break;
                job = queue_.Take(std::numeric_limits<long long>::max());
            }
            if (job) job->RunIfWaiting();
        }
        if (threadExitHook != nullptr) threadExitHook();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    JobQueue queue_;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}
#else
JobQueue& TheQueue() {
    static JobQueue queue;
    return queue;
}
#endif

}  // namespace

void RunInBackground(std::shared_ptr<BackgroundJob> job) {
    if (!job) return;
#ifndef __EMSCRIPTEN__
    TheWorker().Queue(std::move(job));
#else
    TheQueue().Push(std::move(job));
#endif
}

bool RunQueuedJobHere() {
#ifndef __EMSCRIPTEN__
    std::shared_ptr<BackgroundJob> job = TheWorker().TakeSmall();
#else
    std::shared_ptr<BackgroundJob> job = TheQueue().Take(kLargestIdleJob);
#endif
    if (!job) return false;
    job->RunIfWaiting();
    return true;
}

void SetBackgroundThreadExitHook(void (*hook)()) {
    threadExitHook = hook;
}

void StopBackgroundWork() {
#ifndef __EMSCRIPTEN__
    TheWorker().Stop();
#else
    TheQueue().Clear();
#endif
}

}  // namespace platform::detail
