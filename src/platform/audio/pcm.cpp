/*
 * Builds the in-memory SoundData that plays read, either complete at once or pending. Complete
 * sounds have their samples gathered first and every frame marked ready. A pending one starts as a
 * sized but unfilled buffer, which repeated DecodeMore calls fill front to back, raising the ready
 * count only after the samples below it are written.
 */
#include "platform/audio/pcm.h"

#include <algorithm>

namespace platform::audio {

namespace {

std::shared_ptr<SoundData> FromSamples(PcmSamples stereoPcm, int rate) {
    auto data = std::make_shared<SoundData>();
    data->rate = rate;
    // Counted before the move below empties stereoPcm; an odd last sample is not counted.
    data->frames = static_cast<std::int64_t>(stereoPcm.size() / 2);
    data->pcm = std::move(stereoPcm);
    data->framesReady.store(data->frames, std::memory_order_release);
    return data;
}

}  // namespace

std::shared_ptr<SoundData> MakeMemorySound(const std::vector<std::int16_t>& stereoPcm, int rate) {
    return FromSamples(PcmSamples(stereoPcm.begin(), stereoPcm.end()), rate);
}

std::shared_ptr<SoundData> MakePendingMemorySound(int rate, std::int64_t frames) {
    auto data = std::make_shared<SoundData>();
    data->rate = rate;
    data->frames = frames;
    data->pcm.resize(static_cast<std::size_t>(frames) * 2);  // never reallocated: plays read it
    // Needs frames set first, since Want caps at it: 176400 frames at 44100 Hz, or the whole sound
    // if shorter.
    data->Want(std::int64_t{rate} * kDecodedAtLoadSeconds);
    return data;
}

bool DecodeMore(SoundData& data, PcmDecoder& decoder) {
    constexpr int kChunk = 4096;
    const std::int64_t done = data.ReadyFrames();
    if (done >= data.frames) return false;
    // With full reads, a 10000-frame sound is asked for as 4096, 4096 and 1808.
    const int want = static_cast<int>(std::min<std::int64_t>(kChunk, data.frames - done));
    const int got = decoder.Read(&data.pcm[static_cast<std::size_t>(done) * 2], want);
    if (got > 0) {
        data.PublishReady(done + got);
        return done + got < data.frames;
    }
    // A stream that ends early leaves the rest silent.
    std::fill(data.pcm.begin() + static_cast<std::ptrdiff_t>(done) * 2, data.pcm.end(), std::int16_t{0});
    // Also releases a WaitUntilReady caller, which would otherwise block on frames that never
    // come.
    data.PublishReady(data.frames);
    return false;
}

std::shared_ptr<SoundData> DecodeIntoMemory(PcmDecoder& decoder, int rate, std::int64_t expectedFrames,
                                            std::int64_t longestFrames) {
    // Reserved once, so that growing never holds the samples twice; pages never filled cost nothing.
    PcmSamples pcm;
    // A claim of zero, below zero or above longestFrames reserves longestFrames instead.
    pcm.reserve(static_cast<std::size_t>(
                    expectedFrames > 0 && expectedFrames <= longestFrames ? expectedFrames : longestFrames) *
                2);
    constexpr int kChunk = 4096;
    std::int16_t chunk[kChunk * 2];
    for (std::int64_t done = 0; done < longestFrames;) {
        const int got =
            decoder.Read(chunk, static_cast<int>(std::min<std::int64_t>(kChunk, longestFrames - done)));
        if (got <= 0) break;
        pcm.insert(pcm.end(), chunk, chunk + got * 2);
        done += got;
    }
    return FromSamples(std::move(pcm), rate);
}

}  // namespace platform::audio
