#include "platform/audio/background_decoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/jobs/background_priority.h"

namespace platform::audio {

struct BackgroundDecoder::Shared {
    struct Job {
        std::weak_ptr<SoundData> data;  // the game's handles and plays keep the sound alive, not this
        std::unique_ptr<PcmDecoder> decoder;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;  // sounds not complete yet, in turn
    bool poked = false;    // a sound was submitted or wants more since the worker last looked
    bool working = true;   // the worker has not yet found that nothing wants decoding
    bool stopping = false;

    void Poke() {
        {
            std::lock_guard lock(mutex);
            poked = true;
        }
        wake.notify_all();
    }
};

BackgroundDecoder::BackgroundDecoder() : shared_(std::make_shared<Shared>()), worker_([this] { Run(); }) {}

BackgroundDecoder::~BackgroundDecoder() {
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    worker_.join();
    // A sound still held may be played later (the sound restarts with the sounds loaded), so it is
    // completed here; at the end of the game's sound its sounds are gone already and this is free.
    for (Shared::Job& job : s.jobs) {
        if (auto data = job.data.lock()) {
            while (DecodeMore(*data, *job.decoder)) {
            }
        }
    }
    s.jobs.clear();
}

void BackgroundDecoder::Submit(const std::shared_ptr<SoundData>& data, std::unique_ptr<PcmDecoder> decoder) {
    std::weak_ptr<Shared> shared = shared_;
    data->wakeDecoder = [shared] {
        if (auto s = shared.lock()) s->Poke();
    };
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back({data, std::move(decoder)});
        shared_->poked = true;
    }
    shared_->wake.notify_all();
}

void BackgroundDecoder::WaitIdle() {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return !s.working && !s.poked; });
}

void BackgroundDecoder::Run() {
    detail::LowerThisThreadsPriority();
    Shared& s = *shared_;
    // Let go of outside the lock: closing files, freeing the samples of sounds the game let go of.
    std::vector<Shared::Job> finished;
    std::vector<std::shared_ptr<SoundData>> looked;
    std::unique_lock lock(s.mutex);
    while (!s.stopping) {
        s.poked = false;
        // The sound furthest behind among those that want more, so that every sound loaded gets its
        // first seconds soon and two tracks played keep pace with each other.
        std::shared_ptr<SoundData> data;
        std::size_t pick = 0;
        for (std::size_t i = 0; i < s.jobs.size();) {
            std::shared_ptr<SoundData> d = s.jobs[i].data.lock();
            if (d) looked.push_back(d);
            if (!d || d->ReadyFrames() >= d->frames) {
                finished.push_back(std::move(s.jobs[i]));
                s.jobs.erase(s.jobs.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (d->ReadyFrames() < d->FramesWanted() && (!data || d->ReadyFrames() < data->ReadyFrames())) {
                data = std::move(d);
                pick = i;
            }
            ++i;
        }
        if (!data) {
            s.working = false;
            s.idle.notify_all();
            lock.unlock();
            finished.clear();
            looked.clear();
            lock.lock();
            s.wake.wait(lock, [&] { return s.stopping || s.poked; });
            s.working = true;
            continue;
        }
        Shared::Job job = std::move(s.jobs[pick]);
        s.jobs.erase(s.jobs.begin() + static_cast<std::ptrdiff_t>(pick));
        lock.unlock();
        finished.clear();
        looked.clear();
        const bool more = DecodeMore(*data, *job.decoder);
        data.reset();  // the last hold on a sound the game has let go of meanwhile
        if (!more) job = {};
        lock.lock();
        if (more) s.jobs.push_back(std::move(job));
    }
}

}  // namespace platform::audio
