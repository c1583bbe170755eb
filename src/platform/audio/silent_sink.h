#pragma once
// Stands in for a sound card that is missing: mixes in real time and throws the result away, so
// plays end when they would have ended, and every status answer stays true.
#include <atomic>
#include <thread>

namespace platform::audio {

class Mixer;

class SilentSink {
  public:
    explicit SilentSink(Mixer& mixer);
    ~SilentSink();
    SilentSink(const SilentSink&) = delete;
    SilentSink& operator=(const SilentSink&) = delete;

  private:
    void Run();

    Mixer& mixer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform::audio
