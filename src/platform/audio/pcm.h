#pragma once
// Sound data as the mixer sees it: 16-bit stereo frames at the sound's own rate, either held in
// memory or read from a decoder while playing. Free of SDL and of any file format.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace platform::audio {

// Leaves new samples uninitialised: a long track's buffer is filled by its decoder, in the
// background, instead of being cleared first on the game thread (47 MB for the sound room).
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PcmSamples = std::vector<std::int16_t, UninitialisedAllocator<std::int16_t>>;

// A source of interleaved 16-bit stereo frames (mono sources repeat the sample on both sides).
class PcmDecoder {
  public:
    virtual ~PcmDecoder() = default;
    // Up to maxFrames frames into out (2 * maxFrames samples); 0 at the end, negative on a damaged
    // stream (treated as the end).
    virtual int Read(std::int16_t* out, int maxFrames) = 0;
    // Continue from this frame; false when the stream cannot seek there.
    virtual bool Seek(std::int64_t frame) = 0;
};

// Shared, never changed after loading: duplicates and every play of a sound point at one of these.
struct SoundData {
    int rate = 44100;         // frames per second of the data itself
    std::int64_t frames = 0;  // length in frames
    PcmSamples pcm;           // memory sounds: frames * 2 samples; empty for streamed ones
    // Streamed sounds: opens a fresh decoder at frame 0 for each play (nullptr on failure).
    std::function<std::unique_ptr<PcmDecoder>()> openStream;
    // Memory sounds decoded in the background: frames of pcm already filled in. A play that gets
    // ahead of the decoder hears silence there (it is far faster than real time, so it never does).
    std::atomic<std::int64_t> framesReady{0};
    // Memory sounds decoded in the background: wakes their decoder when a play wants more than it
    // was asked for. Set by the decoder before the sound is shared with any other thread.
    std::function<void()> wakeDecoder;

    std::int64_t ReadyFrames() const { return framesReady.load(std::memory_order_acquire); }
    // Decoder side: frames up to `frames` are filled in; wakes whoever waits for them.
    void PublishReady(std::int64_t frames) {
        {
            std::lock_guard lock(readyMutex_);
            framesReady.store(frames, std::memory_order_release);
        }
        readyChanged_.notify_all();
    }
    // Blocks until frame `frame` is filled in (mixing on demand, which must hear every sample).
    void WaitUntilReady(std::int64_t frame) const {
        if (frame < ReadyFrames()) return;
        WantAll();
        std::unique_lock lock(readyMutex_);
        readyChanged_.wait(lock, [&] { return frame < ReadyFrames(); });
    }

    // How far a background decoder is to fill the sound for now: a loaded sound only its first
    // seconds (most tracks loaded are never played), a sound once played all of it.
    std::int64_t FramesWanted() const { return framesWanted_.load(std::memory_order_acquire); }
    void Want(std::int64_t upTo) const {
        upTo = std::min(upTo, frames);
        std::int64_t wanted = FramesWanted();
        while (wanted < upTo &&
               !framesWanted_.compare_exchange_weak(wanted, upTo, std::memory_order_acq_rel)) {
        }
        if (wanted < upTo && wakeDecoder) wakeDecoder();
    }
    // A play: from now on the decoder goes on to the end, far ahead of any play position.
    void WantAll() const { Want(frames); }

    bool Streamed() const { return static_cast<bool>(openStream); }

  private:
    mutable std::mutex readyMutex_;
    mutable std::condition_variable readyChanged_;
    mutable std::atomic<std::int64_t> framesWanted_{0};
};

// What a sound decoded in the background is given at once: its first seconds, so that a play
// starts on decoded samples, and the decoder, which runs far faster than real time, stays ahead.
inline constexpr int kDecodedAtLoadSeconds = 4;

// The longest sound held in memory: 15 minutes at 48 kHz (165 MiB). A file's header can claim any
// length, and a tiny file of near-silence can decode to hours; a sound is cut here (stream it
// instead), and a longer claim is never trusted with a reservation.
inline constexpr std::int64_t kLongestMemorySound = std::int64_t{15} * 60 * 48000;

// Whole-sound helpers, used by loaders and tests.
std::shared_ptr<SoundData> MakeMemorySound(const std::vector<std::int16_t>& stereoPcm, int rate);
// Reads a decoder to its end, or to longestFrames, into a memory sound (the same samples a stream
// of it would give). expectedFrames is the file's claim, only a hint.
std::shared_ptr<SoundData> DecodeIntoMemory(PcmDecoder& decoder, int rate, std::int64_t expectedFrames,
                                            std::int64_t longestFrames = kLongestMemorySound);
// A memory sound of `frames` frames (none ready yet, the first kDecodedAtLoadSeconds wanted) that
// DecodeMore completes.
std::shared_ptr<SoundData> MakePendingMemorySound(int rate, std::int64_t frames);
// Decodes the next few thousand frames of a pending sound into it (never past its end) and
// publishes them; false once every frame is published (frames a decoder cannot give stay silent).
bool DecodeMore(SoundData& data, PcmDecoder& decoder);

}  // namespace platform::audio
