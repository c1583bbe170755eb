#pragma once
// Decodes "into memory" sounds off the game thread, so that loading several long tracks at once
// (the sound room loads five) never stalls a frame. A sound is usable at once: its length is known
// from the file, and a play reads whatever has been decoded so far.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/pcm.h"

namespace platform::audio {

class BackgroundDecoder {
  public:
    BackgroundDecoder();
    // Abandons the jobs still queued and waits for the one running.
    ~BackgroundDecoder();
    BackgroundDecoder(const BackgroundDecoder&) = delete;
    BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

    // `data` comes from MakePendingMemorySound; the decoder fills it in.
    void Submit(std::shared_ptr<SoundData> data, std::unique_ptr<PcmDecoder> decoder);
    // Blocks until every job submitted so far is done (tests and benchmarks).
    void WaitIdle();

  private:
    struct Job {
        std::shared_ptr<SoundData> data;
        std::unique_ptr<PcmDecoder> decoder;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform::audio
