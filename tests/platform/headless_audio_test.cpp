// The whole game headless with --audio-out: the same seed and input give the same WAV, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(HeadlessAudio, SameSeedAndInputGiveTheSameWav) {
    const std::string assets = PELMARK_TEST_ASSETS;
    if (!std::filesystem::exists(assets + "/sound/water.ogg")) GTEST_SKIP() << "no game sounds in " << assets;
    char tmpl[] = "/tmp/pelmark-headless-audio-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    // Clicks off the start button: ripples, water sounds and their pitched duplicates over the
    // streamed title music; then the start button, the fade-out and the first play frames.
    std::ofstream(dir + "/input.txt") << "20 mouse 100 200\n21 press left\n40 release left\n"
                                         "50 mouse 240 440\n51 press left\n54 release left\n";
    const int frames = 180;
    std::string wavs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string wav = dir + "/run" + std::to_string(run) + ".wav";
        const std::string command = std::string(PELMARK_HEADLESS_BIN) + " --frames " + std::to_string(frames) +
                                    " --seed 3 --data " + assets + " --input " + dir + "/input.txt --audio-out " + wav +
                                    " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        wavs[run] = ReadAll(wav);
    }
    std::filesystem::remove_all(dir);
    ASSERT_EQ(wavs[0].size(), 44u + frames * 735u * 4) << "1/60 s of 16-bit stereo per frame";
    EXPECT_TRUE(wavs[0] == wavs[1]);
    EXPECT_NE(wavs[0].find_first_not_of('\0', 44), std::string::npos) << "something was heard";
}

}  // namespace
