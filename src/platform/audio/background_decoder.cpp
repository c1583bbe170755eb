#include "platform/audio/background_decoder.h"

#include "platform/jobs/background_priority.h"

namespace platform::audio {

BackgroundDecoder::BackgroundDecoder() : worker_([this] { Run(); }) {}

BackgroundDecoder::~BackgroundDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (Job& job : jobs_) job.data->PublishReady(job.data->frames);
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundDecoder::Submit(std::shared_ptr<SoundData> data, std::unique_ptr<PcmDecoder> decoder) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(data), std::move(decoder)});
    }
    wake_.notify_one();
}

void BackgroundDecoder::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void BackgroundDecoder::Run() {
    detail::LowerThisThreadsPriority();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        FillFromDecoder(job.data, *job.decoder);
        job = {};  // let go of the sound and the file before taking the next job
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace platform::audio
