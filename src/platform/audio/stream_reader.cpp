/*
 * Moves stereo frames from a decoder through a circular buffer to a reader on another thread. Fill
 * decodes into a scratch buffer under decodeMutex_ alone and takes ringMutex_ only to measure the
 * space and to copy, so Read never waits for decoding. The decoder's end travels separately in
 * decoderDone_, which Finished combines with the frames still held.
 */
#include "platform/audio/stream_reader.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

StreamReader::StreamReader(std::unique_ptr<PcmDecoder> decoder, std::int64_t totalFrames, bool loop,
                           std::int64_t loopStart)
    : decoder_(std::move(decoder)),
      totalFrames_(totalFrames),
      ring_(static_cast<std::size_t>(kCapacityFrames) * 2),
      loop_(loop),
      loopStart_(loopStart) {
    // Without a decoder the reader counts as finished from the start, since the ring is empty too.
    if (!decoder_) decoderDone_ = true;
}

bool StreamReader::WantsFill() const {
    if (decoderDone_) return false;
    std::lock_guard lock(ringMutex_);
    return kCapacityFrames - count_ >= kCapacityFrames / 4;
}

int StreamReader::Fill(int maxFrames) {
    std::lock_guard decodeLock(decodeMutex_);
    if (decoderDone_ || !decoder_) return 0;
    std::size_t space;
    {
        std::lock_guard lock(ringMutex_);
        // This stays valid after the lock is released: only Fill adds frames, and decodeMutex_
        // keeps a second Fill out, while Read can only make more room.
        space = kCapacityFrames - count_;
    }
    const int want = static_cast<int>(std::min<std::size_t>(space, static_cast<std::size_t>(maxFrames)));
    if (want <= 0) return 0;
    if (decodeScratch_.size() < static_cast<std::size_t>(want) * 2)
        decodeScratch_.resize(static_cast<std::size_t>(want) * 2);

    int got = 0;
    bool reachedEnd = false;
    bool rewoundWithoutData = false;
    while (got < want) {
        const int n = decoder_->Read(decodeScratch_.data() + got * 2, want - got);
        if (n > 0) {
            got += n;
            rewoundWithoutData = false;
            continue;
        }
        // The end (or a damaged stream, which ends it just the same).
        std::int64_t loopStart = loopStart_.load();
        // A start outside the sound falls back to frame 0; with totalFrames_ at 0 the length is
        // unknown and only negative starts are caught.
        if (loopStart < 0 || (totalFrames_ > 0 && loopStart >= totalFrames_)) loopStart = 0;
        if (!loop_ || rewoundWithoutData || !decoder_->Seek(loopStart)) {
            reachedEnd = true;
            break;
        }
        rewoundWithoutData = true;  // a loop that yields nothing at all must not spin here
    }

    std::lock_guard lock(ringMutex_);
    const std::size_t cap = kCapacityFrames;
    // With head_ at 16000 and 1000 frames held, the tail is 17000 % 16384 = 616. A block that
    // crosses the end of the ring is copied in two runs.
    std::size_t tail = (head_ + count_) % cap;
    for (int done = 0; done < got;) {
        const int run =
            static_cast<int>(std::min<std::size_t>(cap - tail, static_cast<std::size_t>(got - done)));
        std::memcpy(ring_.data() + tail * 2, decodeScratch_.data() + done * 2,
                    static_cast<std::size_t>(run) * 4);
        done += run;
        tail = (tail + run) % cap;
    }
    count_ += static_cast<std::size_t>(got);
    // Only now, so the mixer never sees "done and empty" before the last frames are in the ring.
    if (reachedEnd) decoderDone_ = true;
    return got;
}

int StreamReader::Read(std::int16_t* out, int frames) {
    std::lock_guard lock(ringMutex_);
    const std::size_t cap = kCapacityFrames;
    // When fewer frames are held than asked for, the rest of out is left untouched and the caller
    // learns it from the return value.
    const int take = static_cast<int>(std::min<std::size_t>(count_, static_cast<std::size_t>(frames)));
    for (int done = 0; done < take;) {
        const int run =
            static_cast<int>(std::min<std::size_t>(cap - head_, static_cast<std::size_t>(take - done)));
        std::memcpy(out + done * 2, ring_.data() + head_ * 2, static_cast<std::size_t>(run) * 4);
        done += run;
        head_ = (head_ + run) % cap;
    }
    count_ -= static_cast<std::size_t>(take);
    return take;
}

bool StreamReader::Finished() const {
    // The flag is read before the count: once it is set no more frames arrive, so an empty ring
    // seen afterwards stays empty.
    if (!decoderDone_) return false;
    std::lock_guard lock(ringMutex_);
    return count_ == 0;
}

}  // namespace platform::audio
