#include "platform/audio/pcm.h"

namespace platform::audio {

std::shared_ptr<SoundData> MakeMemorySound(std::vector<std::int16_t> stereoPcm, int rate) {
    auto data = std::make_shared<SoundData>();
    data->rate = rate;
    data->frames = static_cast<std::int64_t>(stereoPcm.size() / 2);
    data->pcm = std::move(stereoPcm);
    return data;
}

std::shared_ptr<SoundData> DecodeIntoMemory(PcmDecoder& decoder, int rate, std::int64_t expectedFrames) {
    std::vector<std::int16_t> pcm;
    if (expectedFrames > 0) pcm.reserve(static_cast<std::size_t>(expectedFrames) * 2);
    constexpr int kChunk = 4096;
    std::int16_t chunk[kChunk * 2];
    for (;;) {
        const int got = decoder.Read(chunk, kChunk);
        if (got <= 0) break;
        pcm.insert(pcm.end(), chunk, chunk + got * 2);
    }
    return MakeMemorySound(std::move(pcm), rate);
}

}  // namespace platform::audio
