// The per-frame input samplers on scripted input: the counter rule, the mouse masks, the pads,
// and whole runs of the frame loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "main/frame_loop.h"
#include "base/input.h"
#include "main/input_sampler.h"
#include "main/pass_driver.h"
#include "platform/platform.h"
#include "platform/harness/start_options.h"

namespace {

namespace fs = std::filesystem;

// Plays scripted key, mouse and pad events into a headless platform and checks the counters and
// positions that the samplers leave in globals such as KeyFrames, MouseX and PadCount. StartWith
// writes the script to a file and starts the driver on it, so it has to come before the first
// SamplePass. Each SamplePass then takes one pass as far as its sampling; the first one sees the
// script lines marked 0. TearDown stops the platform before the script is deleted. The last test
// does without the fixture and runs the whole frame loop, counting the lines of its trace.
class ScriptedSampling : public ::testing::Test {
protected:
    void StartWith(const std::string& script) {
        scriptFile = fs::temp_directory_path() /
                     ("pelmark-sampler-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".input");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the driver opens it.
        std::ofstream(scriptFile) << script;
        platform::StartOptions options;
        options.inputScript = scriptFile.string();
        driver = std::make_unique<PassDriver>(options);
        ASSERT_TRUE(driver->Started()) << platform::StartError();
    }
    void TearDown() override {
        driver.reset();
        // The start options outlive the driver, so they are emptied here; otherwise a later test
        // in the same process would inherit this script's path.
        platform::SetStartOptions({});
        fs::remove(scriptFile);
    }
    // The loop's steps up to the sampling of one pass.
    void SamplePass(bool* mouseOk = nullptr, bool* padsOk = nullptr) {
        ASSERT_EQ(platform::Present(), 0);
        ASSERT_EQ(platform::PumpMessages(), 0);
        ASSERT_EQ(UpdateKeyboard(), 0);
        // Both samplers run before either result is handed out, so a null pointer drops the report
        // but not the sampling.
        const bool m = UpdateMouse();
        const bool p = UpdatePads();
        if (mouseOk) *mouseOk = m;
        if (padsOk) *padsOk = p;
    }
    fs::path scriptFile;
    std::unique_ptr<PassDriver> driver;  // the platform, started headless, every counter at 0
};

TEST_F(ScriptedSampling, CountersCountHeldFramesAndDropToZeroOnRelease) {
    StartWith("0 press s\n0 press left\n3 release s\n3 release left\n"
              "5 press enter\n5 release enter\n");  // down and up between two samples
    // S and the left button are down at samples 0, 1 and 2, which count 1, 2, 3; the release at 3
    // puts the counter straight back to 0.
    const int expectedS[] = {1, 2, 3, 0, 0, 0, 0};
    for (int pass = 0; pass < 7; ++pass) {
        SamplePass();
        EXPECT_EQ(KeyFrames[platform::key::kS], expectedS[pass]) << "pass " << pass;
        EXPECT_EQ(MouseButtonFrames[0], expectedS[pass]) << "pass " << pass;
        // Mask 1 and index 0 name the same button, so both ways of reading it must agree.
        EXPECT_EQ(GetMouseButtonFrames(1), expectedS[pass]) << "pass " << pass;
        EXPECT_EQ(KeyFrames[platform::key::kEnter], 0) << "pass " << pass << ": never seen down";
    }
}

TEST_F(ScriptedSampling, MouseMasksPickTheirButtonAndUnknownMasksAnswerMinusOne) {
    StartWith("0 press right\n0 press middle\n0 mouse -25 700\n");
    bool mouseOk = false;
    SamplePass(&mouseOk);
    EXPECT_TRUE(mouseOk);
    struct Case {
        int mask;
        int frames;
    };
    // A mask must be exactly one of the eight low bits. 2 and 4 find the right and middle buttons
    // held for one frame, while 8 and 128 are valid but not pressed, hence 0. 3 has two bits, 0
    // has none and 256 is past the eighth, so they answer -1.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 1}, {8, 0}, {128, 0}, {3, -1}, {0, -1}, {256, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(GetMouseButtonFrames(c.mask), c.frames) << c.mask;
    // The pointer reaches the game unclamped.
    EXPECT_EQ(MouseX, -25);
    EXPECT_EQ(MouseY, 700);
}

TEST_F(ScriptedSampling, NoPadSamplesNothingAndAtMostFourPadsAreSampled) {
    StartWith("0 press pad:1:0\n"
              "1 pads 5\n1 press pad:4:31\n1 press pad:5:0\n"
              "2 pads 0\n");
    bool padsOk = false;
    SamplePass(nullptr, &padsOk);
    EXPECT_TRUE(padsOk);
    EXPECT_EQ(PadCount, 0);
    EXPECT_EQ(PadButtonFrames[0][0], 0) << "a pad that is not connected is not read";

    SamplePass(nullptr, &padsOk);
    EXPECT_TRUE(padsOk) << "pad 5 is never asked for, so its read cannot fail the loop";
    // PadCount tells how many pads are connected, not how many are sampled, so it may exceed the
    // four that have counters.
    EXPECT_EQ(PadCount, 5);
    // The press was scripted at pass 0, before the pad was there. It counts 1 and not 2, since
    // counting starts with the first pass that reads the pad.
    EXPECT_EQ(PadButtonFrames[0][0], 1);
    // The script numbers pads from 1 and the array from 0, so pad:4:31 lands in [3][31].
    EXPECT_EQ(PadButtonFrames[3][31], 1);
    EXPECT_EQ(PadButtonFrames[1][0], 0);

    SamplePass(nullptr, &padsOk);
    EXPECT_TRUE(padsOk);
    EXPECT_EQ(PadCount, 0);
    EXPECT_EQ(PadButtonFrames[0][0], 1) << "pads that went away keep their last counters";
    platform::PadState state;
    // Reading an absent pad fails, yet the sampling above succeeded: with a count of 0 it has no
    // pad to read.
    EXPECT_EQ(platform::ReadPad(1, &state), -1);
}

TEST_F(ScriptedSampling, TheGameMovingThePointerHoldsUntilTheScriptMovesIt) {
    StartWith("0 mouse 100 100\n3 mouse 200 200\n");
    SamplePass();
    EXPECT_EQ(MouseX, 100);
    // Set between passes 0 and 1. Passes 1 and 2 have no mouse line and keep this position; the
    // fourth sample is pass 3, where the script takes over again.
    platform::SetPointer(0, 300);
    SamplePass();
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 300);
    SamplePass();
    EXPECT_EQ(MouseX, 0);
    SamplePass();
    EXPECT_EQ(MouseX, 200);
}

TEST(FrameLoop, AHeadlessRunOfNPassesWritesNTraceLines) {
    const fs::path trace = fs::temp_directory_path() / ("pelmark-loop-" + std::to_string(::getpid()) + ".jsonl");
    platform::StartOptions options;
    options.headless = true;
    options.traceFile = trace.string();
    // The input counters are globals that earlier tests in this process may have left set, and no
    // fixture starts them afresh here.
    ResetInput();
    EXPECT_EQ(RunPelmark(options, 12), 0);
    std::ifstream in(trace);
    int lines = 0;
    // `lines` is also the frame number expected next, so 12 passes must give frames 0 to 11 in
    // order. rfind with position 0 tests the start of the line only, and the comma keeps frame 1
    // from matching 10.
    for (std::string line; std::getline(in, line); ++lines) {
        EXPECT_EQ(line.rfind("{\"frame\":" + std::to_string(lines) + ",", 0), 0u) << line;
    }
    EXPECT_EQ(lines, 12);
    fs::remove(trace);
    platform::SetStartOptions({});
}

}  // namespace
