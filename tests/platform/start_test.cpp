// The platform's start: a start that fails undoes what it began, and the next start in the same
// process works as the first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "main/pass_driver.h"
#include "platform/harness/start_options.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("pelmark-start-test-" + std::to_string(::getpid()) + "-" + name);
}

struct FailingStart {
    const char* what;
    std::function<void(platform::StartOptions&)> spoil;
    std::string error;  // a part of what StartError says
};

TEST(Start, AStartThatFailsLeavesNothingBegunAndTheNextOneWorks) {
    const fs::path missing = TempPath("missing") / "x";
    const FailingStart cases[] = {
        {"screenshots only a run of the rules",
         [](platform::StartOptions& o) {
             o.rulesOnly = true;
             o.screenshots = {{3, TempPath("rules.png").string()}};
         },
         "draws no picture"},
        {"a screenshot into a missing folder",
         [&](platform::StartOptions& o) {
             o.screenshots = {{3, missing.string()}};
         },
         missing.parent_path().string()},
        {"a trace into a missing folder", [&](platform::StartOptions& o) { o.traceFile = missing.string(); },
         missing.string()},
        {"a WAV into a missing folder", [&](platform::StartOptions& o) { o.audioOut = missing.string(); },
         missing.string()},
        // The trace and the WAV have been opened by then: they must be closed again.
        {"an input script that is not there",
         [&](platform::StartOptions& o) { o.inputScript = missing.string(); },
         "cannot read " + missing.string()},
    };
    const fs::path trace = TempPath("trace.jsonl");
    const fs::path wav = TempPath("sound.wav");
    for (const FailingStart& c : cases) {
        SCOPED_TRACE(c.what);
        platform::StartOptions options;
        options.dataDir = PELMARK_TEST_ASSETS;
        options.traceFile = trace.string();
        options.audioOut = wav.string();
        c.spoil(options);
        {
            PassDriver failed(options);
            EXPECT_FALSE(failed.Started());
            EXPECT_NE(platform::StartError().find(c.error), std::string::npos) << platform::StartError();
            EXPECT_FALSE(platform::trace::Enabled()) << "the trace stays open";
            EXPECT_EQ(platform::Present(), -1);
        }

        platform::StartOptions good;
        good.dataDir = options.dataDir;
        good.traceFile = trace.string();
        good.audioOut = wav.string();
        PassDriver driver(good);
        ASSERT_TRUE(driver.Started()) << platform::StartError();
        EXPECT_TRUE(platform::StartError().empty());
        platform::Present();
        platform::trace::EndPass("CMenuScene");
        EXPECT_EQ(driver.Finish().size(), 1u);
        // The WAV of two passes (ours and the one Finish shows): its header and 1/60 s each of 44.1 kHz
        // stereo 16-bit samples.
        EXPECT_EQ(fs::file_size(wav), 44u + 2u * 735u * 4u);
    }
    fs::remove(trace);
    fs::remove(wav);
}

}  // namespace
