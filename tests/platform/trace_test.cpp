// The headless trace, in process and from the runner; the runner's screenshots and its refusal of
// bad scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/pass_driver.h"
#include "platform/core/core_parts.h"
#include "platform/platform.h"
#include "platform/harness/start_options.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs that run at the same time from sharing files.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("pelmark-trace-test-" + std::to_string(::getpid()) + "-" + name);
}

// A file that cannot be opened gives no lines, so the comparison in the test fails.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs a command, returning its exit status and what it printed.
int RunCommand(const std::string& command, std::string* output) {
    // Standard error is joined to the output, so the tests can look for the runner's messages in
    // it.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) *output += buf;
    // pclose gives a wait status, not the exit code. A command ended by a signal becomes -1, which
    // no exit code from 0 to 255 can be mistaken for.
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The platform started headless by the shared pass driver, tracing into `file`.
platform::StartOptions Tracing(const fs::path& file, std::vector<std::string> ops) {
    platform::StartOptions options;
    options.traceFile = file.string();
    options.traceOps = std::move(ops);
    options.dataDir = TempPath("nodata").string();
    return options;
}

TEST(Trace, EventsOfSetUpGoIntoFrameZeroAndEachPassEndsOneLine) {
    const fs::path file = TempPath("shape.jsonl");
    PassDriver driver(Tracing(file, {}));
    ASSERT_TRUE(driver.Started()) << platform::StartError();
    platform::trace::Event("play_sound")
        .Str("file", "sound/a \"b\".ogg")
        .Int("volume", 255)
        .Num("scale", 1.0);
    platform::trace::Event("draw_image").Str("file", "left out by default");
    for (int pass = 0; pass < 3; ++pass) {
        platform::Present();
        if (pass == 1) platform::trace::ChangeScene("CGameScene");
        if (pass == 2) platform::trace::Event("set_mouse").Int("x", -3).Num("y", 0.25);
        platform::trace::EndPass(pass < 2 ? "CMenuScene" : "CGameScene");
    }
    driver.Finish();
    const std::vector<std::string> expected = {
        R"({"frame":0,"scene":"CMenuScene","events":[{"op":"play_sound","file":"sound/a \"b\".ogg","volume":255,"scale":1.0}]})",
        R"({"frame":1,"scene":"CMenuScene","events":[{"op":"change_scene","to":"CGameScene"}]})",
        R"({"frame":2,"scene":"CGameScene","events":[{"op":"set_mouse","x":-3,"y":0.25}]})",
    };
    EXPECT_EQ(ReadLines(file), expected);
    fs::remove(file);
}

TEST(Trace, TheOpsListKeepsOnlyTheOpsNamed) {
    const fs::path file = TempPath("ops.jsonl");
    PassDriver driver(Tracing(file, {"draw_image", "movie"}));
    ASSERT_TRUE(driver.Started()) << platform::StartError();
    platform::Present();
    EXPECT_TRUE(platform::trace::OpEnabled("draw_image"));
    EXPECT_FALSE(platform::trace::OpEnabled("play_sound"));
    platform::trace::Event("play_sound").Str("file", "x");
    platform::trace::Event("draw_image").Str("file", "pic/x.png").Int("tile", -1);
    platform::trace::EndPass("CMenuScene");
    driver.Finish();
    const std::vector<std::string> expected = {
        R"({"frame":0,"scene":"CMenuScene","events":[{"op":"draw_image","file":"pic/x.png","tile":-1}]})"};
    EXPECT_EQ(ReadLines(file), expected);
    fs::remove(file);
}

TEST(Trace, OffWithoutATraceFile) {
    PassDriver driver(platform::StartOptions{});
    ASSERT_TRUE(driver.Started()) << platform::StartError();
    EXPECT_FALSE(platform::trace::Enabled());
    EXPECT_FALSE(platform::trace::OpEnabled("play_sound"));
}

TEST(HeadlessRunner, WritesOneTraceLinePerPassAndTheScreenshotsAsked) {
    const fs::path trace = TempPath("run.jsonl");
    const fs::path shot = TempPath("shot.png");    // the last pass: taken at shutdown
    const fs::path early = TempPath("early.png");  // taken at the next pass's present
    std::string output;
    const int status =
        RunCommand(std::string(PELMARK_HEADLESS_BIN) + " --frames 30 --trace " + trace.string() +
                       " --screenshot 29:" + shot.string() + " --screenshot 5:" + early.string(),
                   &output);
    ASSERT_EQ(status, 0) << output;
    const auto lines = ReadLines(trace);
    ASSERT_EQ(lines.size(), 30u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 matches only at the start of the line, so each line must carry its
        // own index as the frame number, from 0 to 29.
        EXPECT_EQ(lines[i].rfind("{\"frame\":" + std::to_string(i) + ",\"scene\":\"C", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(",\"events\":["), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].back(), '}');
    }
    // A PNG whose header says 480 x 640.
    std::ifstream png(shot, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the length and name of its first chunk, 4 bytes
    // each. The width follows at byte 16 and the height at byte 20, highest byte first: 480 is 0,
    // 0, 1, 224.
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(png.good());
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 480);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 640);
    EXPECT_TRUE(fs::exists(early));
    fs::remove(trace);
    fs::remove(shot);
    fs::remove(early);
}

TEST(HeadlessRunner, ABadScriptLineStopsTheRunWithItsLineNumber) {
    const fs::path script = TempPath("bad.input");
    std::ofstream(script) << "0 mouse 10 10\n# fine so far\n5 press lefty\n";
    std::string output;
    EXPECT_EQ(
        RunCommand(std::string(PELMARK_HEADLESS_BIN) + " --frames 5 --input " + script.string(), &output), 2);
    EXPECT_NE(output.find(script.string() + ":3:"), std::string::npos) << output;
    fs::remove(script);

    output.clear();
    EXPECT_EQ(RunCommand(std::string(PELMARK_HEADLESS_BIN) + " --frames x", &output), 2) << output;
}

TEST(HeadlessRunner, AScriptFromAPipeIsReadOnce) {
    // A pipe can be read only once: the runner checks the script and the game plays the same text.
    const fs::path pipe = TempPath("script.fifo");
    const fs::path trace = TempPath("pipe.jsonl");
    // mkfifo fails if the name already exists.
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string output;
    const int status =
        RunCommand("(printf '3 press s\\n' > " + pipe.string() + ") </dev/null >/dev/null 2>&1 & " +
                       PELMARK_HEADLESS_BIN + " --frames 10 --trace-ops change_scene --input " +
                       pipe.string() + " --trace " + trace.string(),
                   &output);
    EXPECT_EQ(status, 0) << output;
    bool toSoundRoom = false;
    for (const std::string& line : ReadLines(trace)) {
        toSoundRoom = toSoundRoom || line.find(R"("to":"CConfigScene")") != std::string::npos;
    }
    EXPECT_TRUE(toSoundRoom) << "S pressed from pass 3 on takes the title to the sound room";
    // Had the runner never opened the pipe, its writer would still wait for a reader: be one.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0) ::close(reader);
    fs::remove(pipe);
    fs::remove(trace);
}

}  // namespace
