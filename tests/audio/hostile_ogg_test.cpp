// Ogg files whose headers claim what no sound needs: a rate of billions of hertz, a length of
// centuries. Neither may decide an allocation or reach the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

#include "audio/audio_test_util.h"
#include "platform/audio/pcm.h"
#include "platform/audio/vorbis_decoder.h"

namespace {

// The checksum of an Ogg page (CRC-32, polynomial 0x04C11DB7, not reflected).
std::uint32_t OggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= std::uint32_t{byte} << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(HostileOgg, ARateBeyondAnyMixerIsRefused) {
    audiotest::TempWorkDir dir;
    ASSERT_TRUE(audiotest::WriteOgg("tone.ogg", audiotest::Sine(4410, 440, 0.5)));
    std::ifstream in("tone.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first page holds only the identification packet; its rate follows "\x01vorbis", the
    // version and the channel count.
    const std::size_t packet = 27 + static_cast<unsigned char>(bytes[26]);
    const std::size_t pageEnd = packet + static_cast<unsigned char>(bytes[27]);
    ASSERT_EQ(bytes.compare(packet, 7, "\x01vorbis"), 0);
    struct Case {
        std::uint32_t rate;
        bool opens;
    } cases[] = {{44100, true}, {768000, true}, {768001, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        std::string patched = bytes;
        for (int i = 0; i < 4; ++i) patched[packet + 12 + i] = static_cast<char>(c.rate >> (8 * i));
        for (int i = 22; i < 26; ++i) patched[i] = 0;
        const std::uint32_t crc = OggCrc(patched.substr(0, pageEnd));
        for (int i = 0; i < 4; ++i) patched[22 + i] = static_cast<char>(crc >> (8 * i));
        std::ofstream("patched.ogg", std::ios::binary) << patched;
        int rate = 0;
        const auto decoder = platform::audio::OpenVorbisDecoder("patched.ogg", &rate);
        EXPECT_EQ(decoder != nullptr, c.opens);
        if (decoder) {
            EXPECT_EQ(rate, static_cast<int>(c.rate));
        }
    }
}

// Endless silence standing for a small file that decodes to hours.
class EndlessDecoder : public platform::audio::PcmDecoder {
  public:
    int Read(std::int16_t* out, int maxFrames) override {
        std::fill(out, out + 2 * maxFrames, std::int16_t{0});
        return maxFrames;
    }
    bool Seek(std::int64_t) override { return true; }
};

TEST(HostileOgg, AMemorySoundIsCutAtItsLongestWhateverTheFileClaims) {
    for (const std::int64_t claim : {std::int64_t{0}, std::int64_t{5000}, std::int64_t{1} << 60,
                                     std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(claim);
        EndlessDecoder decoder;
        const auto sound = platform::audio::DecodeIntoMemory(decoder, 44100, claim, 10000);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->frames, 10000);
        EXPECT_EQ(sound->pcm.size(), 20000u);
    }
}

}  // namespace

// A player may swap a sound while the game reads it ahead: the file rewritten in pieces, again and
// again, under the reader. Each reading must end (with the old sound, the new one, or a damaged one);
// read from the file itself, libvorbisfile looped for ever within a few dozen such readings.
TEST(HostileOgg, AFileRewrittenWhileItIsReadNeverHoldsTheReaderForEver) {
    audiotest::TempWorkDir dir;
    ASSERT_TRUE(audiotest::WriteOgg("short.ogg", audiotest::Sine(4410, 440, 0.5)));
    ASSERT_TRUE(audiotest::WriteOgg("long.ogg", audiotest::Sine(441000, 220, 0.5)));
    const auto bytesOf = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string versions[] = {bytesOf("short.ogg"), bytesOf("long.ogg")};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            const std::string& bytes = versions[i % 2];
            std::ofstream out("swapped.ogg", std::ios::binary | std::ios::trunc);
            for (std::size_t at = 0; at < bytes.size(); at += 4096) {
                out.write(bytes.data() + at,
                          static_cast<std::streamsize>(std::min<std::size_t>(4096, bytes.size() - at)));
                out.flush();
            }
        }
    });
    int readable = 0;
    for (int i = 0; i < 400; ++i) {
        const platform::audio::VorbisInfo info = platform::audio::ReadVorbisInfo("swapped.ogg");
        if (info.readable) {
            ++readable;
            EXPECT_GE(info.frames, 0);
        }
    }
    done = true;
    writer.join();
    RecordProperty("readable", readable);
}
