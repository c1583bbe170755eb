#pragma once
// Decodes "into memory" sounds off the game thread, so that loading several long tracks at once
// (the sound room loads five) never stalls a frame. A sound is usable at once: its length is known
// from the file, and a play reads whatever has been decoded so far.
//
// A sound loaded is decoded only for its first seconds (SoundData::FramesWanted); the rest waits
// until a play wants it (SoundData::WantAll), and is then decoded to the end, far ahead of the
// play. Most tracks the sound room loads are never played, and their undecoded samples are never
// touched, so they take no memory.
#include <memory>
#include <thread>

#include "platform/audio/pcm.h"

namespace platform::audio {

class BackgroundDecoder {
  public:
    BackgroundDecoder();
    // Completes, on the calling thread, the sounds someone still holds; lets go of the others.
    ~BackgroundDecoder();
    BackgroundDecoder(const BackgroundDecoder&) = delete;
    BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

    // `data` comes from MakePendingMemorySound and is not yet shared with another thread; the
    // decoder fills it in as far as it is wanted, and lets go of it once nobody else holds it.
    void Submit(const std::shared_ptr<SoundData>& data, std::unique_ptr<PcmDecoder> decoder);
    // Blocks until no sound submitted so far wants more than is decoded (tests and benchmarks).
    void WaitIdle();

  private:
    struct Shared;
    void Run();

    std::shared_ptr<Shared> shared_;  // also held by the sounds' wakeDecoder
    std::thread worker_;
};

}  // namespace platform::audio
