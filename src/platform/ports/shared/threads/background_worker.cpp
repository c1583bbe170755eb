// Jobs run by one worker thread of lowered priority, started on first use (Linux, Windows); the game
// thread takes the small ones in its idle time.
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/jobs/background_jobs.h"
#include "platform/jobs/background_priority.h"
#include "platform/jobs/job_queue.h"

namespace platform::detail {
namespace {

void (*threadExitHook)() = nullptr;

// Callers push under mutex_, and one thread takes the jobs off and runs them with the lock
// released, so queueing never waits for a running job.
class Worker {
  public:
    ~Worker() { Stop(); }

    void Queue(std::shared_ptr<BackgroundJob> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.Push(std::move(job));
            // The thread is not joinable before the first job, nor after Stop has joined it, so a
            // later job starts a new one. stopping_ must be cleared first, or the new Loop would
            // leave at once.
            if (!thread_.joinable()) {
                stopping_ = false;
                thread_ = std::thread([this] { Loop(); });
            }
        }
        wake_.notify_one();
    }

    // Queued jobs are dropped, while one already running is finished before join returns. The join
    // comes after the lock is released, since Loop needs mutex_ to see stopping_.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.Clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<BackgroundJob> TakeSmall(IdleGap gap) {
        std::lock_guard<std::mutex> lock(mutex_);
        return gap == IdleGap::Long ? queue_.Take(kLargestIdleJob) : queue_.Take(kIdlePiece, true);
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
        // Runs on the worker thread itself after its last job, so the hook has to be set before
        // then.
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

}  // namespace

void RunInBackground(std::shared_ptr<BackgroundJob> job) {
    if (!job) return;
    TheWorker().Queue(std::move(job));
}

// True means a job left the queue for the calling thread.
bool RunQueuedJobHere(IdleGap gap) {
    std::shared_ptr<BackgroundJob> job = TheWorker().TakeSmall(gap);
    if (!job) return false;
    job->RunIfWaiting();
    return true;
}

void SetBackgroundThreadExitHook(void (*hook)()) {
    threadExitHook = hook;
}

void StopBackgroundWork() {
    TheWorker().Stop();
}

}  // namespace platform::detail
