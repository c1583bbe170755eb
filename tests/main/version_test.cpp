// Both programs answer --version with their name and the build's version on stdout, and exit 0 without
// opening a window or reading any data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Version, BothProgramsPrintTheirNameAndTheBuildsVersion) {
    const fs::path work = fs::temp_directory_path() / ("pelmark-version-" + std::to_string(::getpid()));
    fs::create_directories(work);
    struct Case {
        const char* program;
        std::string command;
        std::string out;
    };
    // No display at all: an answer that needed one would fail here.
    const Case cases[] = {
        {"pelmark", std::string("env -u DISPLAY SDL_VIDEODRIVER=x11 ") + PELMARK_GAME_BIN + " --version",
         std::string("pelmark ") + PELMARK_VERSION + "\n"},
        {"pelmark-headless", std::string(PELMARK_HEADLESS_BIN) + " --frames 5 --version",
         std::string("pelmark-headless ") + PELMARK_VERSION + "\n"},
    };
    for (const Case& c : cases) {
        const std::string command = "cd " + work.string() + " && " + c.command + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.program;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.program;
        EXPECT_EQ(ReadWhole(work / "out.txt"), c.out) << c.program;
        EXPECT_EQ(ReadWhole(work / "err.txt"), "") << c.program;
    }
    fs::remove_all(work);
}

}  // namespace
