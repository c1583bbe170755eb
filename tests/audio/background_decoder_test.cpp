// "Into memory" sounds decoded off the game thread give the very samples a decode at load time gives,
// decoded at once only for their first seconds and the rest once a play wants it.
#include "platform/audio/background_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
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

// Frame f of what a whole decode at load time gives (damaged files end early, then silence).
std::int16_t LeftAt(const SoundData& expected, std::int64_t f) {
    return f < static_cast<std::int64_t>(expected.pcm.size() / 2) ? expected.pcm[f * 2] : 0;
}

TEST(BackgroundDecoder, DecodesTheFirstSecondsAtOnceAndTheRestOnceWantedWithTheSamplesOfADecodeAtLoadTime) {
    constexpr std::int64_t kAtLoad = std::int64_t{44100} * platform::audio::kDecodedAtLoadSeconds;
    struct Case {
        std::int64_t frames;
        std::int64_t givesUp;  // a damaged file ends early: the rest stays silent
        std::int64_t readyAtLoad;
    } cases[] = {{1, 1, 1},
                 {4096, 4096, 4096},
                 {200000, 200000, kAtLoad},
                 {50000, 12345, 50000},
                 {kAtLoad * 3, kAtLoad * 2, kAtLoad}};
    for (const Case& c : cases) {
        CountingDecoder reference(c.frames, c.givesUp);
        const auto expected = platform::audio::DecodeIntoMemory(reference, 44100, c.frames);

        std::shared_ptr<SoundData> sound = platform::audio::MakePendingMemorySound(44100, c.frames);
        BackgroundDecoder decoder;
        decoder.Submit(sound, std::make_unique<CountingDecoder>(c.frames, c.givesUp));
        decoder.WaitIdle();
        // Decoded just past the first seconds (at most a chunk more), the rest not yet.
        ASSERT_GE(sound->ReadyFrames(), c.readyAtLoad) << c.frames;
        ASSERT_LT(sound->ReadyFrames(), c.readyAtLoad + 4096 + 1) << c.frames;
        for (std::int64_t f = 0; f < sound->ReadyFrames(); ++f) {
            ASSERT_EQ(sound->pcm[f * 2], LeftAt(*expected, f)) << "frame " << f << " of " << c.frames;
        }

        sound->WantAll();  // what a play asks for
        decoder.WaitIdle();
        ASSERT_EQ(sound->ReadyFrames(), c.frames);
        ASSERT_EQ(sound->frames, c.frames);
        for (std::int64_t f = 0; f < c.frames; ++f) {
            ASSERT_EQ(sound->pcm[f * 2], LeftAt(*expected, f)) << "frame " << f << " of " << c.frames;
        }
    }
}

TEST(BackgroundDecoder, APlayOnDemandHearsEverySampleOfASoundLoadedMomentsAgo) {
    // Several tracks loaded at once, two of them played to the end straight away, as the sound room
    // does; mixing on demand waits for the decoder and must give exactly the decoded samples.
    constexpr std::int64_t kFrames = 44100 * 9;
    std::vector<std::shared_ptr<SoundData>> tracks;
    BackgroundDecoder decoder;
    for (int i = 0; i < 5; ++i) {
        tracks.push_back(platform::audio::MakePendingMemorySound(44100, kFrames));
        decoder.Submit(tracks.back(), std::make_unique<CountingDecoder>(kFrames, kFrames));
    }
    platform::audio::Mixer mixer;  // on demand
    mixer.Start(tracks[1], {});
    mixer.Start(tracks[3], {});
    std::vector<std::int16_t> out(2 * 4410);
    for (std::int64_t done = 0; done < kFrames; done += 4410) {
        mixer.Mix(out.data(), 4410);
        for (std::int64_t i = 0; i < 4410; ++i) {
            const std::int64_t f = done + i;
            ASSERT_EQ(out[2 * i], 2 * (f % 30000) > 32767 ? 32767 : 2 * (f % 30000)) << "frame " << f;
        }
    }
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    decoder.WaitIdle();
    EXPECT_EQ(tracks[1]->ReadyFrames(), kFrames);
    EXPECT_LT(tracks[0]->ReadyFrames(), kFrames) << "a track never played is decoded only at its start";
}

TEST(BackgroundDecoder, ASoundStillHeldWhenItsDecoderGoesIsCompletedFirst) {
    // The sound restarting with sounds loaded must not leave them half decoded.
    constexpr std::int64_t kFrames = 44100 * 10;
    std::shared_ptr<SoundData> sound = platform::audio::MakePendingMemorySound(44100, kFrames);
    {
        BackgroundDecoder decoder;
        decoder.Submit(sound, std::make_unique<CountingDecoder>(kFrames, kFrames));
    }
    ASSERT_EQ(sound->ReadyFrames(), kFrames);
    for (std::int64_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(sound->pcm[f * 2], f % 30000) << "frame " << f;
    }
}

TEST(BackgroundDecoder, ASoundNobodyHoldsAnyMoreIsNotDecodedToTheEnd) {
    std::shared_ptr<SoundData> sound = platform::audio::MakePendingMemorySound(44100, 10'000'000);
    std::weak_ptr<SoundData> watch = sound;
    BackgroundDecoder decoder;
    decoder.Submit(sound, std::make_unique<CountingDecoder>(10'000'000, 10'000'000));
    sound->WantAll();
    sound.reset();  // played, then released right after loading
    decoder.WaitIdle();
    EXPECT_TRUE(watch.expired()) << "the decoder must let go of a released sound";
}

}  // namespace
