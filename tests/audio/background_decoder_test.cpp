// "Into memory" sounds decoded off the game thread give the very samples a decode at load time gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/audio/background_decoder.h"
#include "platform/audio/pcm.h"

namespace {

using platform::audio::BackgroundDecoder;
using platform::audio::PcmDecoder;
using platform::audio::SoundData;

// A decoder of `frames` frames whose left sample is the frame number (mod 30000) and right its negative;
// it can stop short to stand for a damaged file.
class CountingDecoder : public PcmDecoder {
public:
    CountingDecoder(std::int64_t frames, std::int64_t givesUp) : frames_(frames), givesUp_(givesUp) {}
    int Read(std::int16_t* out, int maxFrames) override {
        const std::int64_t end = std::min(frames_, givesUp_);
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, end - pos_));
        for (int i = 0; i < n; ++i, ++pos_) {
            out[2 * i] = static_cast<std::int16_t>(pos_ % 30000);
            out[2 * i + 1] = static_cast<std::int16_t>(-(pos_ % 30000));
        }
        return std::max(n, 0);
    }
    bool Seek(std::int64_t frame) override {
        pos_ = frame;
        return true;
    }

private:
    std::int64_t frames_;
    std::int64_t givesUp_;
    std::int64_t pos_ = 0;
};

TEST(BackgroundDecoder, FillsTheSoundWithTheSamplesOfADecodeAtLoadTime) {
    struct Case {
        std::int64_t frames;
        std::int64_t givesUp;  // a damaged file ends early: the rest stays silent
    } cases[] = {{1, 1}, {4096, 4096}, {200000, 200000}, {50000, 12345}};
    for (const Case& c : cases) {
        CountingDecoder reference(c.frames, c.givesUp);
        const auto expected = platform::audio::DecodeIntoMemory(reference, 44100, c.frames);

        std::shared_ptr<SoundData> sound = platform::audio::MakePendingMemorySound(44100, c.frames);
        {
            BackgroundDecoder decoder;
            decoder.Submit(sound, std::make_unique<CountingDecoder>(c.frames, c.givesUp));
            decoder.WaitIdle();
        }
        ASSERT_EQ(sound->ReadyFrames(), c.frames);
        ASSERT_EQ(sound->frames, c.frames);
        for (std::int64_t f = 0; f < c.frames; ++f) {
            const bool decoded = f < static_cast<std::int64_t>(expected->pcm.size() / 2);
            const std::int16_t left = decoded ? expected->pcm[f * 2] : 0;
            ASSERT_EQ(sound->pcm[f * 2], left) << "frame " << f << " of " << c.frames;
        }
    }
}

TEST(BackgroundDecoder, ASoundNobodyHoldsAnyMoreIsNotDecodedToTheEnd) {
    std::shared_ptr<SoundData> sound = platform::audio::MakePendingMemorySound(44100, 10'000'000);
    std::weak_ptr<SoundData> watch = sound;
    BackgroundDecoder decoder;
    decoder.Submit(sound, std::make_unique<CountingDecoder>(10'000'000, 10'000'000));
    sound.reset();  // released right after loading
    decoder.WaitIdle();
    EXPECT_TRUE(watch.expired()) << "the decoder must let go of a released sound";
}

}  // namespace
