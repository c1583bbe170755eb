// The game's sound calls, headless: time advances 735 frames (1/60 s) per presented frame, and the
// mix goes to a WAV file the tests read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

#include "audio/audio_test_util.h"
#include "platform/audio/vorbis_decoder.h"
#include "platform/core/core_parts.h"
#include "platform/core/sound_ahead.h"
#include "platform/null/game_files.h"
#include "platform/sound.h"

using namespace platform;

namespace {

// Peak of the test tones. Three in phase reach 24000, still under the 16-bit limit of 32767, so
// the peaks of overlapping plays add up without clipping.
constexpr double kAmplitude = 8000.0;

// The sound files are written once for the suite, while the audio is started anew for each test. A
// test plays sounds, moves time on with Present and checks the status as it goes; to check what
// was heard it calls Finish and measures stretches of the samples with Peak.
class SoundApi : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new audiotest::TempWorkDir();
        std::filesystem::create_directory("sound");
        // One second of 441 Hz, so a whole number of periods per presented frame.
        ASSERT_TRUE(audiotest::WriteOgg("sound/tone.ogg", audiotest::Sine(44100, 441.0, kAmplitude)));
        // The stream is a temporary, so the file is closed by the end of the statement.
        std::ofstream("sound/not_ogg.ogg") << "this is no Ogg Vorbis file";
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        SetSoundLoadMode(SoundLoadMode::Memory);
        // Started with true, the audio takes its time from AudioFramePresented and not from the
        // clock, so the tests can count in exact frames.
        detail::AudioStart(true, "out.wav");
    }
    // Also runs after Finish has shut the audio down, so the tests need AudioShutdown to accept a
    // second call.
    void TearDown() override { detail::AudioShutdown(); }

    static void Present(int frames) {
        for (int i = 0; i < frames; ++i) detail::AudioFramePresented();
    }

    // Finishes the run and gives back its samples (interleaved stereo).
    static std::vector<std::int16_t> Finish() {
        // The shutdown comes first so that the file is complete when it is read. A test that wants
        // to play more sounds afterwards calls SetUp again.
        detail::AudioShutdown();
        std::ifstream in("out.wav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // Leaves out the 44-byte WAV header and counts two bytes a sample. The file must hold at
        // least the header, as the subtraction is unsigned.
        std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
        return samples;
    }

    // Largest absolute sample of either channel from fromFrame up to but not including toFrame.
    // These are audio frames: presented frame n starts at 735 * n. A range past the end of the
    // samples is cut short, and an empty one gives 0.
    static int Peak(const std::vector<std::int16_t>& s, int fromFrame, int toFrame) {
        int peak = 0;
        for (int i = fromFrame * 2; i < toFrame * 2 && i < static_cast<int>(s.size()); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        }
        return peak;
    }

    // Static because googletest makes a new fixture object for each test, while the directory
    // lasts from SetUpTestSuite to TearDownTestSuite.
    static audiotest::TempWorkDir* dir_;
};

audiotest::TempWorkDir* SoundApi::dir_ = nullptr;

// The tone's 44100 samples at 735 a frame make 60 presented frames, so the status must still be 1
// after 59 and be 0 after the next.
TEST_F(SoundApi, StatusIsPlayingForTheSoundsDurationInPresentedFrames) {
    for (auto mode : {SoundLoadMode::Memory, SoundLoadMode::Stream}) {
        SetSoundLoadMode(mode);
        const Handle h = LoadSound("sound/tone.ogg", 3);
        ASSERT_GT(h, 0);
        EXPECT_EQ(SoundStatus(h), 0);
        EXPECT_EQ(PlaySound(h, PlayType::Once), 0);
        EXPECT_EQ(SoundStatus(h), 1);
        Present(59);
        EXPECT_EQ(SoundStatus(h), 1) << "59/60 s into a one-second sound";
        Present(1);
        EXPECT_EQ(SoundStatus(h), 0) << "one second in";
        EXPECT_EQ(PlaySound(h, PlayType::Loop), 0);
        // Over three times the tone's length; a play that did not loop would have ended at frame
        // 60.
        Present(200);
        EXPECT_EQ(SoundStatus(h), 1) << "looping";
        EXPECT_EQ(StopSound(h), 0);
        EXPECT_EQ(SoundStatus(h), 0);
        EXPECT_EQ(ReleaseSound(h), 0);
    }
}

// The page brings some of the game's files after it has begun. A sound whose file is still on its
// way loads without waiting; it is opened, in the way asked for at its loading, and only then waited
// for, where it is first used. A file that comes damaged leaves no sound, as one damaged at its loading.
TEST_F(SoundApi, ASoundOnItsWayIsOpenedAndWaitedForWhereItIsFirstUsed) {
    ASSERT_TRUE(audiotest::WriteOgg("sound/tone_copy.ogg", audiotest::Sine(44100, 441.0, kAmplitude)));
    const struct {
        const char* use;
        std::function<int(Handle)> first;
        int answer;
    } uses[] = {
        {"played", [](Handle h) { return PlaySound(h, PlayType::Once); }, 0},
        {"asked its status", [](Handle h) { return SoundStatus(h); }, 0},
        {"stopped", [](Handle h) { return StopSound(h); }, 0},
        {"given a volume", [](Handle h) { return SetSoundVolume(h, 100); }, 0},
        {"given a loop position", [](Handle h) { return SetSoundLoopPosition(h, 500); }, 0},
    };
    for (const auto& [file, sound] : {std::pair{"sound/tone_late.ogg", "sound/tone_copy.ogg"},
                                      std::pair{"sound/tone_late.ogg", "sound/not_ogg.ogg"}}) {
        const bool damaged = std::string(sound) == "sound/not_ogg.ogg";
        for (auto mode : {SoundLoadMode::Memory, SoundLoadMode::Stream}) {
            for (const auto& use : uses) {
                SCOPED_TRACE(std::string(use.use) +
                             (mode == SoundLoadMode::Stream ? ", streamed" : ", in memory") +
                             (damaged ? ", damaged" : ""));
                std::filesystem::remove(file);
                bool here = false;
                int waits = 0;
                null::SetGameFiles([&](const char* f) { return here || std::string(f) != file; },
                                   [&] {
                                       if (++waits < 3) return;
                                       std::filesystem::copy_file(sound, file);
                                       here = true;
                                   });
                SetSoundLoadMode(mode);
                const Handle h = LoadSound(file, 1);
                ASSERT_GT(h, 0) << "a sound on its way loads";
                EXPECT_EQ(waits, 0) << "loading it waits for nothing";
                SetSoundLoadMode(mode == SoundLoadMode::Memory ? SoundLoadMode::Stream
                                                               : SoundLoadMode::Memory);
                EXPECT_EQ(use.first(h), damaged ? -1 : use.answer);
                EXPECT_EQ(waits, 3) << "its first use waited until it came";
                if (!damaged) {
                    ASSERT_EQ(PlaySound(h, PlayType::Once), 0);
                    Present(59);
                    EXPECT_EQ(SoundStatus(h), 1) << "its whole second is heard";
                    Present(1);
                    EXPECT_EQ(SoundStatus(h), 0);
                    EXPECT_EQ(ReleaseSound(h), 0);
                } else {
                    EXPECT_EQ(PlaySound(h, PlayType::Once), -1) << "no sound at all";
                }
                EXPECT_EQ(waits, 3) << "opened once";
                null::SetGameFiles({}, {});
            }
        }
    }
    std::filesystem::remove("sound/tone_late.ogg");
}

// Sounds' headers are read ahead once the game shows its first frame; a load must still hear the
// file as it is when loaded (a player may swap it between two visits), and a file that is no Ogg
// Vorbis stays unloadable.
TEST_F(SoundApi, HeadersReadAheadFollowTheFileAsItIsAtEachLoad) {
    ASSERT_TRUE(audiotest::WriteOgg("sound/swapped.ogg", audiotest::Sine(44100, 441.0, kAmplitude)));
    // Reads ahead while the one-second file is in place, so the rewrites below make anything kept
    // from it out of date.
    detail::ReadSoundsAhead();
    const struct {
        double seconds;  // the file's length at this load
        int frames;      // presented frames its play lasts
    } loads[] = {{1.0, 60}, {0.5, 30}, {2.0, 120}};
    for (auto mode : {SoundLoadMode::Memory, SoundLoadMode::Stream}) {
        SetSoundLoadMode(mode);
        for (const auto& load : loads) {
            // 0.5 s gives 22050 samples, which is 30 frames of 735.
            const int samples = static_cast<int>(44100 * load.seconds);
            ASSERT_TRUE(
                audiotest::WriteOgg("sound/swapped.ogg", audiotest::Sine(samples, 441.0, kAmplitude)));
            const Handle h = LoadSound("sound/swapped.ogg", 1);
            ASSERT_GT(h, 0);
            ASSERT_EQ(PlaySound(h, PlayType::Once), 0);
            Present(load.frames - 1);
            EXPECT_EQ(SoundStatus(h), 1) << load.seconds << " s file, one frame before its end";
            Present(1);
            EXPECT_EQ(SoundStatus(h), 0) << load.seconds << " s file, at its end";
            EXPECT_EQ(ReleaseSound(h), 0);
        }
        EXPECT_EQ(LoadSound("sound/not_ogg.ogg", 1), kInvalidHandle);
    }
    detail::ForgetSounds();
}

// With three buffers, the fourth play at frame 0 takes over one of the first three. The two plays
// at frame 30 take two more, which then end at frame 90, while the one left alone ends at frame
// 60. The status is that of the handle as a whole: it stays 1 until the last play ends.
TEST_F(SoundApi, APlayBeyondTheBuffersRestartsTheOldest) {
    const Handle h = LoadSound("sound/tone.ogg", 3);
    for (int i = 0; i < 4; ++i) PlaySound(h, PlayType::Once);  // in phase: three voices add up
    Present(30);
    for (int i = 0; i < 2; ++i) PlaySound(h, PlayType::Once);  // the two oldest start over
    Present(59);
    EXPECT_EQ(SoundStatus(h), 1) << "the restarted plays run on";
    Present(1);
    EXPECT_EQ(SoundStatus(h), 0);
    const auto s = Finish();
    // A fourth voice would show here as a peak of about 32000, not 24000.
    EXPECT_NEAR(Peak(s, 0, 735 * 30), 3 * kAmplitude, 0.1 * kAmplitude);
    // Begins 100 samples, one period of the tone, after frame 60, which keeps the end of the third
    // play out of the measurement.
    EXPECT_NEAR(Peak(s, 735 * 60 + 100, 735 * 90), 2 * kAmplitude, 0.1 * kAmplitude)
        << "two left after the first ends";
}

// The run has three stretches of ten frames, at volume 127, at full and at 0, then a silent rest
// at double speed. The volume is read off the samples, the frequency off the moment the play ends.
TEST_F(SoundApi, VolumeAndFrequencyWorkBeforeAndDuringAPlay) {
    const Handle h = LoadSound("sound/tone.ogg", 1);
    SetSoundVolume(h, 127);
    PlaySound(h, PlayType::Once);
    Present(10);
    SetSoundVolume(h, 300);  // above 255 plays at full volume
    Present(10);
    SetSoundVolume(h, 0);
    Present(10);
    SetSoundFrequency(h, 88200);  // the remaining half second now lasts a quarter
    // After 30 frames 22050 samples are left; at 88200 each frame uses up 1470 of them, which
    // makes 15 frames.
    Present(15);
    EXPECT_EQ(SoundStatus(h), 0);
    const auto s = Finish();
    const int full = Peak(s, 735 * 10, 735 * 20);
    EXPECT_NEAR(full, kAmplitude, 0.1 * kAmplitude);
    // Compared with the full-volume stretch of the same run. A linear scale would give 127 / 255,
    // about 0.5, and fail; the square of that, about 0.25, lies within the bounds.
    const double half = static_cast<double>(Peak(s, 0, 735 * 10)) / full;
    EXPECT_GT(half, 0.2) << "127 is clearly quieter but far from silent";
    EXPECT_LT(half, 0.3);
    EXPECT_EQ(Peak(s, 735 * 20, 735 * 45), 0);
}

TEST_F(SoundApi, DuplicatesShareTheDataButNotVolumeOrFrequency) {
    for (auto mode : {SoundLoadMode::Memory, SoundLoadMode::Stream}) {
        SetSoundLoadMode(mode);
        const Handle original = LoadSound("sound/tone.ogg", 3);
        const Handle quiet = DuplicateSound(original, 3);
        const Handle fast = DuplicateSound(original, 3);
        ASSERT_GT(quiet, 0);
        EXPECT_NE(quiet, original);
        SetSoundVolume(quiet, 0);
        SetSoundFrequency(fast, 88200);
        for (Handle h : {original, quiet, fast}) PlaySound(h, PlayType::Once);
        Present(30);
        EXPECT_EQ(SoundStatus(fast), 0) << "twice the pitch, half the length";
        EXPECT_EQ(SoundStatus(original), 1);
        EXPECT_EQ(SoundStatus(quiet), 1) << "silent, but playing";
        // Released in the middle of its own play, with a duplicate still using the same data: that
        // data must stay until the duplicate is gone too.
        ReleaseSound(original);
        EXPECT_EQ(SoundStatus(quiet), 1) << "a duplicate outlives its source";
        Present(30);
        EXPECT_EQ(SoundStatus(quiet), 0);
        EXPECT_EQ(DuplicateSound(original, 3), kInvalidHandle);
        ReleaseAllSounds();
    }
}

// Both runs make the same calls at the same frames and differ only in the load mode. At 33000 the
// play moves on about 0.75 source samples per output sample, so the modes must agree at fractional
// positions as well. The 220 frames pass the end of the tone twice, which brings in the jump back
// to the loop position.
TEST_F(SoundApi, StreamedAndMemorySoundsMixToTheSameBytes) {
    std::vector<std::int16_t> runs[2];
    for (int run = 0; run < 2; ++run) {
        SetSoundLoadMode(run == 0 ? SoundLoadMode::Memory : SoundLoadMode::Stream);
        const Handle h = LoadSound("sound/tone.ogg", 3);
        SetSoundLoopPosition(h, 700);
        SetSoundFrequency(h, 33000);
        SetSoundVolume(h, 200);
        PlaySound(h, PlayType::Loop);
        Present(20);
        PlaySound(h, PlayType::Once);
        Present(200);
        runs[run] = Finish();
        // Finish has stopped the audio, so the next run, and after the last one TearDown, gets it
        // started again.
        SetUp();
    }
    EXPECT_EQ(runs[0].size(), 220u * 735 * 2);
    EXPECT_TRUE(runs[0] == runs[1]);
}

TEST_F(SoundApi, TheWavFileIsTheSameEveryRun) {
    std::string files[2];
    for (int run = 0; run < 2; ++run) {
        SetSoundLoadMode(SoundLoadMode::Stream);
        const Handle h = LoadSound("sound/tone.ogg", 3);
        PlaySound(h, PlayType::Loop);
        Present(10);
        const Handle d = DuplicateSound(h, 1);
        // A quarter of the tone's own rate makes it last four seconds, so this play is still going
        // when the run is cut off after 60 frames.
        SetSoundFrequency(d, 11025);
        PlaySound(d, PlayType::Once);
        Present(50);
        detail::AudioShutdown();
        std::ifstream in("out.wav", std::ios::binary);
        files[run].assign((std::istreambuf_iterator<char>(in)), {});
        SetUp();
    }
    ASSERT_EQ(files[0].size(), 44u + 60 * 735 * 4);
    EXPECT_EQ(files[0].substr(0, 4), "RIFF");
    std::uint32_t dataSize = 0;
    // The size of the data chunk is at byte 40 of the header, lowest byte first; copied as stored,
    // it compares correctly on a little-endian machine.
    std::memcpy(&dataSize, files[0].data() + 40, 4);
    EXPECT_EQ(dataSize, 60u * 735 * 4);
    EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(SoundApi, ReleasedAndInvalidHandlesDoNothing) {
    const Handle released = LoadSound("sound/tone.ogg", 1);
    ReleaseSound(released);
    const Handle notASound = 0x10000001;  // the kind bits of an image
    // Four ways for a handle to be wrong: the invalid value, zero, one that was valid until its
    // release, and one of another kind. Each call has to report failure for all of them.
    for (Handle h : {kInvalidHandle, 0, released, notASound}) {
        EXPECT_EQ(SoundStatus(h), -1) << h;
        EXPECT_EQ(PlaySound(h, PlayType::Once), -1) << h;
        EXPECT_EQ(StopSound(h), -1) << h;
        EXPECT_EQ(SetSoundVolume(h, 100), -1) << h;
        EXPECT_EQ(SetSoundFrequency(h, 22050), -1) << h;
        EXPECT_EQ(SetSoundLoopPosition(h, 10), -1) << h;
        EXPECT_EQ(DuplicateSound(h, 3), kInvalidHandle) << h;
        EXPECT_EQ(ReleaseSound(h), -1) << h;
        EXPECT_EQ(detail::ReleaseSoundHandle(h), -1) << h;
    }
    for (const char* bad :
         {"sound/missing.ogg", "sound/not_ogg.ogg", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(LoadSound(bad, 3), kInvalidHandle) << (bad ? bad : "null");
    }
}

TEST_F(SoundApi, ReleasingStopsEvenStreamsInTheMiddleOfAPlay) {
    SetSoundLoadMode(SoundLoadMode::Stream);
    const Handle a = LoadSound("sound/tone.ogg", 3);
    const Handle b = LoadSound("sound/tone.ogg", 3);
    const Handle c = LoadSound("sound/tone.ogg", 3);
    for (Handle h : {a, b, c}) PlaySound(h, PlayType::Loop);
    Present(10);
    EXPECT_EQ(detail::ReleaseSoundHandle(a), 0);
    EXPECT_EQ(SoundStatus(a), -1);
    EXPECT_EQ(SoundStatus(b), 1);
    Present(10);
    ReleaseAllSounds();
    EXPECT_EQ(SoundStatus(b), -1);
    EXPECT_EQ(SoundStatus(c), -1);
    Present(10);
    const auto s = Finish();
    // One stream alone peaks at about 8000, so a higher peak shows that b and c both went on after
    // a was released.
    EXPECT_GT(Peak(s, 735 * 10, 735 * 20), kAmplitude) << "two streams at once";
    EXPECT_EQ(Peak(s, 735 * 20, 735 * 30), 0) << "nothing plays after the release of all sounds";
}

TEST_F(SoundApi, StatusKeepsRealTimeWithoutASoundCard) {
    // The tests run with SDL's dummy driver, which plays nothing: the silent sink keeps time.
    detail::AudioShutdown();
    detail::AudioStart(false, "");
    const Handle h = LoadSound("sound/tone.ogg", 3);
    // Four times the tone's own rate of 44100.
    SetSoundFrequency(h, 176400);  // a quarter of a second
    PlaySound(h, PlayType::Once);
    EXPECT_EQ(SoundStatus(h), 1);
    const auto start = std::chrono::steady_clock::now();
    // The 60-second limit only keeps a clock that stands still from hanging the test. No exact
    // length is checked, since sleeps and scheduling vary.
    while (SoundStatus(h) == 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SoundStatus(h), 0) << "the play ends in real time";
}

TEST(VorbisDecoder, MemoryLoadHoldsTheWholeSoundAndAStreamOnlyItsLength) {
    audiotest::TempWorkDir dir;
    ASSERT_TRUE(audiotest::WriteOgg("t.ogg", audiotest::Sine(30000, 300.0, 5000.0)));
    const auto memory = audio::LoadVorbisIntoMemory("t.ogg");
    const auto stream = audio::OpenVorbisStream("t.ogg");
    ASSERT_TRUE(memory && stream);
    EXPECT_EQ(memory->frames, 30000);
    // Two samples a frame, for left and right.
    EXPECT_EQ(memory->pcm.size(), 60000u);
    EXPECT_EQ(stream->frames, 30000);
    EXPECT_TRUE(stream->pcm.empty());
    EXPECT_EQ(memory->rate, 44100);
}

// A memory sound's file is opened on the decoder's thread, at its first read: the samples are those of
// a decoder opened at once, and a file gone by then reads as a damaged stream.
TEST(VorbisDecoder, OpeningOnTheFirstReadGivesTheSameSamples) {
    audiotest::TempWorkDir dir;
    ASSERT_TRUE(audiotest::WriteOgg("t.ogg", audiotest::Sine(30000, 300.0, 5000.0)));
    auto now = audio::OpenVorbisDecoder("t.ogg");
    auto later = audio::OpenVorbisDecoderOnFirstRead("t.ogg");
    ASSERT_TRUE(now && later);
    // Room for 40000 frames, more than the file's 30000, so the read runs into the end of the
    // sound. Both buffers start as zeros, so they can be compared whole.
    std::vector<std::int16_t> a(2 * 40000), b(2 * 40000);
    EXPECT_EQ(later->Read(b.data(), 40000), now->Read(a.data(), 40000));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(later->Seek(1000));

    // A missing file still gives a decoder here; the failure shows only at the first read, as a
    // negative count.
    auto gone = audio::OpenVorbisDecoderOnFirstRead("missing.ogg");
    EXPECT_LT(gone->Read(b.data(), 100), 0);
    EXPECT_FALSE(gone->Seek(0));
}

}  // namespace
