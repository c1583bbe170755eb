// A run of only what the rules read takes a streamed sound's length from its file's headers instead
// of decoding it: for every sound the game ships, that is exactly the number of frames a play of it
// reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/audio/vorbis_decoder.h"

namespace {

TEST(SoundLengths, TheShippedSoundsAreAsLongAsTheirHeadersSay) {
    int sounds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PELMARK_TEST_ASSETS) + "/sound")) {
        if (entry.path().extension() != ".ogg") continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const platform::audio::VorbisInfo info = platform::audio::ReadVorbisInfo(path);
        ASSERT_TRUE(info.readable);
        auto decoder = platform::audio::OpenVorbisDecoder(path);
        ASSERT_NE(decoder, nullptr);
        std::int64_t frames = 0;
        std::int16_t chunk[4096 * 2];
        for (int got = 0; (got = decoder->Read(chunk, 4096)) > 0;) frames += got;
        EXPECT_EQ(frames, info.frames);
        ++sounds;
    }
    EXPECT_GT(sounds, 10);
}

}  // namespace
