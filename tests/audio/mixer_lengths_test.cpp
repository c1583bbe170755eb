// A mixer that mixes nothing (Streaming::LengthsOnly, a run of only what the rules read) ends every
// play in the very Mix in which the mixing one does: memory and streamed sounds, at their own rate and
// at other frequencies (also changed mid-play), loops, and sounds with no frames at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/pcm.h"

namespace {

using platform::audio::Mixer;
using platform::audio::PcmDecoder;
using platform::audio::SoundData;
using platform::audio::VoiceSettings;

class Frames final : public PcmDecoder {
  public:
    explicit Frames(std::int64_t frames) : frames_(frames) {}
    int Read(std::int16_t* out, int maxFrames) override {
        // The minimum is taken in 64 bits, so only a value no larger than maxFrames is narrowed to
        // int. With 736 frames and reads of 735, the first gives 735, the second 1 and the third
        // 0, which marks the end. After a seek past the end the difference is negative, hence the
        // clamps to 0 below.
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, frames_ - pos_));
        std::fill(out, out + 2 * std::max(n, 0), std::int16_t{100});
        pos_ += std::max(n, 0);
        return std::max(n, 0);
    }
    bool Seek(std::int64_t frame) override {
        pos_ = frame;
        return true;
    }

  private:
    std::int64_t frames_;
    std::int64_t pos_ = 0;
};

std::shared_ptr<SoundData> Sound(std::int64_t frames, int rate, bool streamed, bool samples,
                                 bool lengthSaid) {
    std::shared_ptr<SoundData> data;
    if (streamed) {
        data = std::make_shared<SoundData>();
        // The count is captured by value because the lambda outlives this call; each opening gets
        // its own decoder, starting at frame 0.
        data->openStream = [frames] { return std::make_unique<Frames>(frames); };
        // Zero stands for a length not said, though the decoder still ends after the real count.
        data->frames = lengthSaid ? frames : 0;
    } else if (samples) {
        data = platform::audio::MakeMemorySound(
            std::vector<std::int16_t>(static_cast<std::size_t>(frames) * 2, 100), rate);
    } else {
        // A memory sound without samples: the frame count and the rate are all there is to go by.
        data = std::make_shared<SoundData>();
        data->frames = frames;
    }
    data->rate = rate;
    return data;
}

TEST(MixerLengths, APlayEndsInTheSameMixAsWhenMixed) {
    const struct {
        const char* name;
        std::int64_t frames;
        int rate;
        int frequency;       // 0: the sound's own rate
        int laterFrequency;  // set after the third mix; 0: left alone
        bool loop;
        bool streamed;
        bool lengthSaid;
    } cases[] = {
        {"no frames", 0, 44100, 0, 0, false, false, true},
        {"one frame", 1, 44100, 0, 0, false, false, true},
        {"exactly one mix", 735, 44100, 0, 0, false, false, true},
        {"one frame more than a mix", 736, 44100, 0, 0, false, false, true},
        {"a second and a bit", 45000, 44100, 0, 0, false, false, true},
        {"at 22 kHz", 30001, 22050, 0, 0, false, false, true},
        {"at 48 kHz", 30001, 48000, 0, 0, false, false, true},
        {"played faster", 20000, 44100, 70000, 0, false, false, true},
        {"played slower", 9000, 44100, 9000, 0, false, false, true},
        {"slowed mid-play", 40000, 44100, 0, 11025, false, false, true},
        {"far too fast, clamped", 100000, 44100, 50000000, 0, false, false, true},
        {"a loop", 5000, 44100, 0, 0, true, false, true},
        {"a loop with no frames", 0, 44100, 0, 0, true, false, true},
        {"streamed", 60000, 44100, 0, 0, false, true, true},
        {"streamed, faster", 60000, 44100, 61000, 0, false, true, true},
        {"streamed, length not said", 12345, 44100, 0, 0, false, true, false},
        {"streamed loop", 3000, 44100, 0, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixing(Mixer::Streaming::OnDemand);
        Mixer counting(Mixer::Streaming::LengthsOnly);
        VoiceSettings settings;
        settings.loop = c.loop;
        settings.frequency = c.frequency;
        const auto a = mixing.Start(Sound(c.frames, c.rate, c.streamed, true, true), settings);
        const auto b = counting.Start(Sound(c.frames, c.rate, c.streamed, false, c.lengthSaid), settings);
        // A sound with no frames must get a nonzero voice too, since two of the cases have none.
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        std::vector<std::int16_t> out(735 * 2);
        for (int mix = 0; mix < 200; ++mix) {
            // Mixes count from 0, so three are done by now; both voices change before the fourth,
            // or their ends could not be compared.
            if (mix == 3 && c.laterFrequency > 0) {
                mixing.SetFrequency(a, c.laterFrequency);
                counting.SetFrequency(b, c.laterFrequency);
            }
            mixing.Mix(out.data(), 735);
            counting.Advance(735);
            ASSERT_EQ(mixing.Playing(a), counting.Playing(b)) << "after mix " << mix;
        }
    }
}

}  // namespace
