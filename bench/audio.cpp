// Sound figures: what mixing costs against real time, and what decoding a whole track into memory
// costs against a plain libvorbisfile decode loop of the same file.
//   bench_audio [track.ogg]   (default: the game's "sound/pelmark.ogg" from the source assets)
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/vorbis_decoder.h"

using namespace platform::audio;
using Clock = std::chrono::steady_clock;

namespace {

// Times two things against the clock. For mixing, StartLooping loads sixteen looping voices into a
// Mixer and MixRatio pulls blocks from it as fast as the CPU allows, so a ratio below 1 means
// faster than playback. For decoding, LoadVorbisIntoMemory and PlainDecode read the same track in
// turn. All figures that need the track depend on OpenVorbisStream succeeding; the pure memory mix
// runs first and needs no file.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Writes the same sample to left and right. The amplitude leaves headroom: sixteen tones at gain
// 0.5 add up to at most 16 * 4000 * 0.5 = 32000, inside the 16-bit range.
std::shared_ptr<SoundData> Tone(double seconds, double hz) {
    const int frames = static_cast<int>(seconds * kOutputRate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(4000 * std::sin(2 * M_PI * hz * i / kOutputRate));
    }
    return MakeMemorySound(std::move(pcm), kOutputRate);
}

// Mixes `seconds` of audio in device-sized blocks; returns CPU-side time / audio time.
double MixRatio(Mixer& mixer, double seconds) {
    std::vector<std::int16_t> out(1024 * 2);
    // Rounds down to whole blocks, so the ratio below divides by the audio really mixed, not by
    // `seconds`. At a rate of 44100, 60 s would give 2583 blocks. `seconds` must cover at least
    // one block, or the divisor is zero.
    const int blocks = static_cast<int>(seconds * kOutputRate / 1024);
    const auto start = Clock::now();
    for (int b = 0; b < blocks; ++b) mixer.Mix(out.data(), 1024);
    return Seconds(start) / (blocks * 1024.0 / kOutputRate);
}

void StartLooping(Mixer& mixer, const std::shared_ptr<const SoundData>& data, int frequency) {
    VoiceSettings settings;
    settings.loop = true;
    // A loop point inside the sound, not at frame 0: for a 2.0 s tone it lies about 0.67 s in.
    settings.loopStart = data->frames / 3;
    settings.frequency = frequency;
    settings.gain = 0.5f;
    mixer.Start(data, settings);
}

double PlainDecode(const std::string& path, std::size_t* samples) {
    const auto start = Clock::now();
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return -1;
    std::vector<std::int16_t> pcm;
    // Reserves room for the whole track (frames times channels) up front, so that growing the
    // vector does not add copying to the timed loop.
    pcm.reserve(static_cast<std::size_t>(ov_pcm_total(&vf, -1)) * ov_info(&vf, -1)->channels);
    char buf[8192];
    int bitstream = 0;
    long got;
    // ov_read returns bytes, often fewer than the buffer holds, then 0 at the end or a negative
    // value on an error; both stop the loop. The arguments ask for little-endian signed 16-bit
    // samples, so 4096 bytes are 2048 samples.
    while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bitstream)) > 0) {
        const auto* s = reinterpret_cast<const std::int16_t*>(buf);
        pcm.insert(pcm.end(), s, s + got / 2);
    }
    ov_clear(&vf);
    *samples = pcm.size();
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string track = argc > 1 ? argv[1] : std::string(PELMARK_TEST_ASSETS) + "/sound/pelmark.ogg";
    // Indexed with i % 8, so voices 8 to 15 repeat these. The streamed voices take the first four,
    // from 11025 to 88200.
    const int frequencies[] = {11025, 22050, 44100, 88200, 32000, 48000, 44100, 44100};

    {
        Mixer mixer;
        for (int i = 0; i < 16; ++i) StartLooping(mixer, Tone(2.0 + 0.1 * i, 220.0 + 40 * i), frequencies[i % 8]);
        const double ratio = MixRatio(mixer, 60.0);
        std::printf("mixer, 16 memory voices (mixed pitches, looping): %.4f of real time (%.1fx faster)\n", ratio,
                    1.0 / ratio);
    }

    const auto streamed = OpenVorbisStream(track);
    if (streamed) {
        Mixer mixer;
        for (int i = 0; i < 4; ++i) StartLooping(mixer, streamed, frequencies[i]);
        for (int i = 4; i < 16; ++i) StartLooping(mixer, Tone(2.0 + 0.1 * i, 220.0 + 40 * i), frequencies[i % 8]);
        const double ratio = MixRatio(mixer, 30.0);
        std::printf("mixer, 16 voices of which 4 stream (decoded on demand): %.4f of real time (%.1fx faster)\n",
                    ratio, 1.0 / ratio);

        {
            // What the game thread pays to start a streamed play: opening the file, nothing decoded.
            Mixer worker(Mixer::Streaming::Worker);
            double slowest = 0;
            for (int i = 0; i < 10; ++i) {
                // Only Start is inside the timed span; Stop comes after the reading.
                const auto start = Clock::now();
                const VoiceId v = worker.Start(streamed, {});
                slowest = std::max(slowest, Seconds(start));
                worker.Stop(v);
            }
            std::printf("start of a streamed play on the game thread: at most %.2f ms (of 10)\n", slowest * 1000);
        }

        // Keeps the fastest of three rounds for each decoder, which drops rounds slowed by other
        // work or by a first read from disk.
        double best = 1e9, bestPlain = 1e9;
        std::size_t plainSamples = 0;
        std::int64_t frames = 0;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            const auto memory = LoadVorbisIntoMemory(track);
            best = std::min(best, Seconds(start));
            frames = memory->frames;
            bestPlain = std::min(bestPlain, PlainDecode(track, &plainSamples));
        }
        std::printf("decode into memory: %s, %.1f s of sound\n", track.c_str(), static_cast<double>(frames) / streamed->rate);
        std::printf("  LoadVorbisIntoMemory %.3f s, plain ov_read loop %.3f s, ratio %.2f\n", best, bestPlain,
                    best / bestPlain);
        // A stereo frame takes 4 bytes, so 2646000 frames come to 10.1 MB, and the 16384 frames
        // counted for a stream to 64 KB.
        std::printf("  held in memory %.1f MB (16-bit stereo); a streamed play holds %.0f KB\n",
                    frames * 4 / 1048576.0, 16384 * 4 / 1024.0);
    } else {
        std::printf("no track at %s: decode figures skipped\n", track.c_str());
    }
    return 0;
}
