#pragma once
// Decoded-ahead frames of one streamed play: a decoder, whoever tops it up (the stream worker, or
// the mixer itself when it runs on demand) and the mixer reading from the front of a small ring.
// Only the ring is held, never the whole sound. Looping happens here, on the decoder's side.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/pcm.h"

namespace platform::audio {

class StreamReader {
  public:
    static constexpr int kCapacityFrames = 16384;  // about 0.37 s at 44.1 kHz

    StreamReader(std::unique_ptr<PcmDecoder> decoder, std::int64_t totalFrames, bool loop,
                 std::int64_t loopStart);

    // Decoder side: decodes up to maxFrames more into free ring space; returns the frames added.
    int Fill(int maxFrames);
    // Whether a top-up is worth doing now (a quarter of the ring free and the decoder not done).
    bool WantsFill() const;

    // Mixer side: takes up to frames frames from the front.
    int Read(std::int16_t* out, int frames);
    // The decoder has reached the end (not looping) and the ring is empty: the play is over.
    bool Finished() const;
    bool DecoderDone() const { return decoderDone_.load(); }

    // Takes effect at the next wrap the decoder makes (frames already decoded ahead stay).
    void SetLoopStart(std::int64_t loopStart) { loopStart_ = loopStart; }

  private:
    std::mutex decodeMutex_;
    std::unique_ptr<PcmDecoder> decoder_;
    std::int64_t totalFrames_;
    std::vector<std::int16_t> decodeScratch_;

    mutable std::mutex ringMutex_;
    std::vector<std::int16_t> ring_;
    std::size_t head_ = 0;   // first frame to read
    std::size_t count_ = 0;  // frames held

    std::atomic<bool> decoderDone_{false};
    const bool loop_;
    std::atomic<std::int64_t> loopStart_;
};

}  // namespace platform::audio
