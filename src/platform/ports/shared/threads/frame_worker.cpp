// A movie's worker on a thread of lowered priority (Linux, Windows).
#include "platform/movie/frame_worker.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/jobs/background_priority.h"

namespace platform::movie {
namespace {

// One slot passes each way: Post fills job_, Loop decodes it into result_, and Wait blocks until
// done_. Each Post needs its Wait before the next one, since a second job would overwrite the
// first or be taken for done when the first ends.
class ThreadWorker final : public FrameWorker {
  public:
    explicit ThreadWorker(Work work) : work_(std::move(work)) {}

    // Throws std::system_error when no thread is to be had.
    void Start() {
        thread_ = std::thread([this] { Loop(); });
    }

    ~ThreadWorker() override {
        // When Start threw, there is no thread to stop.
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Post(FrameJob job) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            posted_ = true;
            done_ = false;
        }
        wake_.notify_all();
    }

    GifFrames::Decoded Wait() override {
        std::unique_lock<std::mutex> lock(mutex_);
        // done_ stays set until the next Post, so a repeated Wait gives the same result, and a
        // Wait with no Post before it would never return.
        wake_.wait(lock, [this] { return done_; });
        return result_;
    }

  private:
    void Loop() {
        detail::LowerThisThreadsPriority();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || posted_; });
            // Tested ahead of posted_, so a job not yet taken is dropped on destruction.
            if (quit_) return;
            posted_ = false;
            const FrameJob job = job_;
            // Decoding runs unlocked, so Post and the destructor can take the mutex meanwhile.
            lock.unlock();
            const GifFrames::Decoded decoded = work_(job);
            lock.lock();
            result_ = decoded;
            done_ = true;
            wake_.notify_all();
        }
    }

    Work work_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    FrameJob job_ = FrameJob::Next;
    GifFrames::Decoded result_{};
    bool posted_ = false;
    bool done_ = false;
    bool quit_ = false;
};

}  // namespace

std::unique_ptr<FrameWorker> StartFrameWorker(FrameWorker::Work work, const FrameWorker::Slice&,
                                              const FrameWorker::Left&) {
    auto worker = std::make_unique<ThreadWorker>(std::move(work));
    try {
        worker->Start();
    } catch (const std::system_error&) {
        // Null tells the caller that no thread could be had; work has already been moved away.
        return nullptr;
    }
    return worker;
}

}  // namespace platform::movie
