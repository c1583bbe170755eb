#pragma once
// The game's mixer: any number of voices, each one play of a memory or streamed sound, with its own
// gain, playback frequency (linear interpolation) and loop start, mixed into 44.1 kHz 16-bit stereo
// with saturation. Free of SDL: whoever owns the output (a device callback, the silent sink, the
// headless frame clock, a test) calls Mix. Every member is safe to call from any thread.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/pcm.h"

namespace platform::audio {

inline constexpr int kOutputRate = 44100;

using VoiceId = std::uint64_t;

struct VoiceSettings {
    bool loop = false;
    std::int64_t loopStart = 0;  // frames of the sound; a loop past the end starts from 0
    float gain = 1.0f;
    int frequency = 0;  // frames of the sound per second; 0 = the sound's own rate
};

class StreamReader;

class Mixer {
  public:
    // OnDemand: Mix decodes streamed sounds itself as it needs them (deterministic: headless runs and
    // tests). Worker: a thread of the mixer's own decodes ahead, so neither the game thread nor the
    // device callback waits on a decoder. LengthsOnly: nothing is decoded or mixed (a run of only
    // what the rules read): Advance moves every play on by its sound's length, rate, loop and
    // frequency alone, and a play ends in the very Mix or Advance in which it would have ended with
    // its samples mixed; Mix gives silence.
    enum class Streaming { OnDemand, Worker, LengthsOnly };

    explicit Mixer(Streaming streaming = Streaming::OnDemand);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts a play from the beginning; 0 when a streamed sound's file cannot be opened.
    VoiceId Start(const std::shared_ptr<const SoundData>& data, const VoiceSettings& settings);
    void Stop(VoiceId id);
    void StopAll();
    bool Playing(VoiceId id) const;
    std::size_t PlayingCount() const;

    void SetGain(VoiceId id, float gain);
    void SetFrequency(VoiceId id, int frequency);
    // Where a looping play continues when it reaches the end (frames of the sound).
    void SetLoopStart(VoiceId id, std::int64_t loopStart);

    // Adds every voice into `frames` interleaved stereo frames (overwrites out); finished voices go.
    void Mix(std::int16_t* out, int frames);
    // Moves every voice on by `frames` output frames as Mix would, without a sample: finished voices
    // go. Only for LengthsOnly (in the other modes it mixes into a buffer of its own and drops it).
    void Advance(int frames);

  private:
    struct Voice;

    Voice* Find(VoiceId id) const;
    void WorkerLoop();

    Streaming streaming_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;
    VoiceId nextId_ = 1;
    std::vector<float> accumulator_;

    // Stream worker (Worker mode only).
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    std::vector<std::weak_ptr<StreamReader>> readers_;
    bool workerStop_ = false;
    bool workerKicked_ = false;  // a ring may want topping up
    std::thread worker_;
};

}  // namespace platform::audio
