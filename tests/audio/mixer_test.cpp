// The mixer alone, fed with PCM the tests make: no files, no device.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/audio_test_util.h"
#include "platform/audio/mixer.h"
#include "platform/audio/volume.h"

using namespace platform::audio;
using audiotest::Stereo;
using audiotest::StreamOf;

namespace {

// Makes interleaved stereo PCM, starts it as voices on a Mixer and compares what Mix writes with
// values worked out beforehand. Playback moves on by the frames a test asks for, in blocks through
// MixFrames or for a whole play through PlayLength, so results are exact to the frame. The left
// sample sits at out[2 * i], the right one behind it. The worker test alone asks for a decoding
// thread, and the volume test needs no mixer.
std::vector<std::int16_t> MixFrames(Mixer& mixer, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

// Output frames a play lasts: mixed one frame at a time until the voice is gone.
int PlayLength(const std::shared_ptr<const SoundData>& data, int frequency) {
    Mixer mixer;
    VoiceSettings settings;
    settings.frequency = frequency;
    const VoiceId v = mixer.Start(data, settings);
    int frames = 0;
    std::int16_t out[2];
    // One frame per call makes the count exact, where a larger block would round it up. The limit
    // ends the loop for a voice that never stops, and the caller's comparison then fails.
    while (mixer.Playing(v) && frames < 10'000'000) {
        mixer.Mix(out, 1);
        ++frames;
    }
    return frames;
}

}  // namespace

// Sums are clamped to the 16-bit range, whose ends differ by one: 60000 gives 32767 on the left,
// and -60000 gives -32768 on the right.
TEST(Mixer, AddsVoicesAndSaturatesInsteadOfWrapping) {
    // Each voice plays value on the left and -value on the right.
    struct Case {
        int a, b, left, right;
    } cases[] = {
        {1000, 2000, 3000, -3000},
        {30000, 30000, 32767, -32768},
        {-20000, -20000, -32768, 32767},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        mixer.Start(MakeMemorySound(Stereo(100, [&](int) { return c.a; }), 44100), {});
        mixer.Start(MakeMemorySound(Stereo(100, [&](int) { return c.b; }), 44100), {});
        const auto out = MixFrames(mixer, 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(out[2 * i], c.left) << c.a << " + " << c.b;
            EXPECT_EQ(out[2 * i + 1], c.right) << c.a << " + " << c.b;
        }
    }
}

TEST(Mixer, PlaysTheSamplesUnchangedAtTheirOwnRateAndFullGain) {
    const auto pcm = Stereo(1000, [](int i) { return i * 7 - 3000; });
    Mixer mixer;
    mixer.Start(MakeMemorySound(pcm, 44100), {});
    const auto out = MixFrames(mixer, 1200);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](std::int16_t s) { return s == 0; }));
}

// Length in output frames is source frames * 44100 / frequency: 4410 at 11025 Hz last 17640.
// Frequency 0 selects the sound's own rate, so 4410 frames recorded at 22050 Hz last 8820.
TEST(Mixer, PlaybackFrequencyChangesTheLength) {
    // The title's ripple echoes: a quarter, half, one and two times the pitch of a 44.1 kHz sound.
    const auto data = MakeMemorySound(Stereo(4410, [](int) { return 100; }), 44100);
    struct Case {
        int hz, frames;
    } cases[] = {{11025, 17640}, {22050, 8820}, {44100, 4410}, {88200, 2205}};
    for (const Case& c : cases) EXPECT_EQ(PlayLength(data, c.hz), c.frames) << c.hz << " Hz";
    // A sound recorded at 22.05 kHz plays at its own rate unless told otherwise.
    EXPECT_EQ(PlayLength(MakeMemorySound(Stereo(4410, [](int) { return 1; }), 22050), 0), 8820);
}

// Each output frame moves half a source frame. At position 2.5 the last value, 200, is averaged
// with the silence after it, giving 100; at 3 the sound is over.
TEST(Mixer, HalfSpeedInterpolatesBetweenNeighbours) {
    Mixer mixer;
    VoiceSettings settings;
    settings.frequency = 22050;
    mixer.Start(MakeMemorySound(Stereo(3, [](int i) { return i * 100; }), 44100), settings);
    const auto out = MixFrames(mixer, 7);
    const std::int16_t left[7] = {0, 50, 100, 150, 200, 100, 0};  // the last frame fades to silence
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 * i], left[i]) << i;
}

TEST(Mixer, LoopContinuesFromTheLoopStartWithoutAGap) {
    const int frames = 1000, loopStart = 300;
    const auto pcm = Stereo(frames, [](int i) { return i + 1; });
    for (bool streamed : {false, true}) {
        Mixer mixer;
        VoiceSettings settings;
        settings.loop = true;
        settings.loopStart = loopStart;
        const VoiceId v = mixer.Start(streamed ? StreamOf(pcm) : MakeMemorySound(pcm, 44100), settings);
        // A full play, two rounds of the 700 looped frames and 10 more make 2410 frames, so the
        // jump back is crossed three times.
        const auto out = MixFrames(mixer, frames + 2 * (frames - loopStart) + 10);
        for (int i = 0; i < static_cast<int>(out.size() / 2); ++i) {
            // Values are the source index plus 1, so a gap would show as 0. Frame 1000 expects 300
            // + 0 + 1 = 301, and frame 1700 expects 301 again.
            const int expect = i < frames ? i + 1 : loopStart + (i - frames) % (frames - loopStart) + 1;
            ASSERT_EQ(out[2 * i], expect) << "frame " << i << (streamed ? " streamed" : " memory");
        }
        EXPECT_TRUE(mixer.Playing(v));
    }
}

// Frame 10 expects 1 again: a loop start of 5000 in a sound of 10 frames acts as 0.
TEST(Mixer, LoopStartPastTheEndLoopsFromTheBeginning) {
    Mixer mixer;
    VoiceSettings settings;
    settings.loop = true;
    settings.loopStart = 5000;
    mixer.Start(MakeMemorySound(Stereo(10, [](int i) { return i + 1; }), 44100), settings);
    const auto out = MixFrames(mixer, 25);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(out[2 * i], i % 10 + 1);
}

// Both mixers keep their state from block to block, so a frame lost at one edge would shift what
// follows. The blocks add up to 34850 frames; the two plays without a loop end inside the block of
// 30000, after 20000 and 10000 frames.
TEST(Mixer, StreamedAndMemorySoundsGiveIdenticalSamples) {
    const auto pcm = audiotest::Sine(20000, 523.0, 12000.0);
    const struct {
        bool loop;
        int frequency;
        float gain;
    } cases[] = {{false, 0, 1.0f}, {true, 22050, 0.5f}, {false, 88200, 0.25f}, {true, 11025, 1.0f}};
    for (const auto& c : cases) {
        VoiceSettings settings;
        settings.loop = c.loop;
        settings.loopStart = 1234;
        settings.frequency = c.frequency;
        settings.gain = c.gain;
        Mixer memory, streamed;
        memory.Start(MakeMemorySound(pcm, 44100), settings);
        streamed.Start(StreamOf(pcm), settings);
        // Odd block sizes, so block edges fall everywhere.
        for (int block : {1, 735, 4097, 30000, 17}) {
            EXPECT_EQ(MixFrames(memory, block), MixFrames(streamed, block)) << c.frequency << " Hz, block " << block;
        }
    }
}

TEST(Mixer, StopAndGainAffectOnlyTheirVoice) {
    Mixer mixer;
    const auto data = MakeMemorySound(Stereo(1000, [](int) { return 1000; }), 44100);
    const VoiceId a = mixer.Start(data, {});
    const VoiceId b = mixer.Start(data, {});
    // The new gain counts from the next frame mixed: 1000 + 1000 * 0.25 = 1250, then 250 once the
    // other voice has stopped.
    mixer.SetGain(b, 0.25f);
    EXPECT_EQ(MixFrames(mixer, 1)[0], 1250);
    mixer.Stop(a);
    EXPECT_FALSE(mixer.Playing(a));
    EXPECT_TRUE(mixer.Playing(b));
    EXPECT_EQ(MixFrames(mixer, 1)[0], 250);
    mixer.StopAll();
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    EXPECT_EQ(MixFrames(mixer, 1)[0], 0);
}

TEST(Mixer, EmptySoundEndsAtOnce) {
    Mixer mixer;
    for (bool streamed : {false, true}) {
        const VoiceId v = mixer.Start(streamed ? StreamOf({}) : MakeMemorySound({}, 44100), VoiceSettings{true});
        MixFrames(mixer, 10);
        EXPECT_FALSE(mixer.Playing(v)) << streamed;
    }
}

TEST(Mixer, WorkerStreamsEverySampleInOrder) {
    // With the worker the device may run ahead of the decoder; then it hears silence, never
    // skipped or repeated samples. Several streams at once, as the result scene plays them.
    const int frames = 60000;
    // No sample is 0, so zeros in the output can only be silence and are left out below. The
    // remainder keeps values within 16 bits, where 60000 would not fit.
    const auto pcm = Stereo(frames, [](int i) { return i % 30000 + 1; });
    Mixer mixer(Mixer::Streaming::Worker);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 3; ++i) voices.push_back(mixer.Start(StreamOf(pcm, 44100, 4096), {}));
    // The muted streams still have to be played to their end but add nothing to the samples
    // compared. Muting comes before the first Mix, so none of their frames is heard.
    mixer.SetGain(voices[1], 0.0f);
    mixer.SetGain(voices[2], 0.0f);
    std::vector<std::int16_t> heard;
    for (int round = 0; round < 100000 && mixer.PlayingCount() > 0; ++round) {
        const auto out = MixFrames(mixer, 1024);
        for (std::size_t i = 0; i < out.size(); i += 2) {
            if (out[i] != 0) heard.push_back(out[i]);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Checked before the loop so that heard[i] stays in range.
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) ASSERT_EQ(heard[i], i % 30000 + 1) << i;
}

TEST(Volume, CurveIsFullAtTheTopSilentAtTheBottomAndAudibleInTheMiddle) {
    struct Case {
        int volume;
        float low, high;
    } cases[] = {
        {-10, 0.0f, 0.0f}, {0, 0.0f, 0.0f}, {255, 1.0f, 1.0f}, {256, 1.0f, 1.0f}, {1000, 1.0f, 1.0f},
        {127, 0.2f, 0.3f},  // about -12 dB
        {1, 0.0f, 0.0001f},
    };
    for (const Case& c : cases) {
        EXPECT_GE(VolumeToGain(c.volume), c.low) << c.volume;
        EXPECT_LE(VolumeToGain(c.volume), c.high) << c.volume;
    }
    // Strictly rising from 0, so volume 1, bounded above by 0.0001, must still give more than
    // zero.
    for (int v = 1; v <= 255; ++v) EXPECT_GT(VolumeToGain(v), VolumeToGain(v - 1)) << v;
}
