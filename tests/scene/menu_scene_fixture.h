#pragma once
// In-process harness for the title on the shared pass driver (main/pass_driver.h): the real platform
// started headless on the game's assets, one CMenuScene, the test's input each pass, and the
// platform's trace read back per pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/input.h"
#include "main/pass_driver.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/harness/trace_reader.h"
#include "scene/menu_scene.h"
#include "scene/menu_state.h"
#include "scene/scene_changer.h"
#include "platform/harness/start_options.h"

namespace menu_test {

struct FakeChanger : ISceneChanger {
    std::vector<eScene> requests;
    void ChangeScene(eScene next) override { requests.push_back(next); }
};

using platform::trace::OfOp;
using platform::trace::TraceEvent;
using PassEvents = std::vector<TraceEvent>;

// The events of each line of the trace, one entry per pass.
inline std::vector<PassEvents> ParseTrace(const std::string& path) {
    std::vector<PassEvents> passes;
    for (platform::trace::TraceLine& line : platform::trace::ReadTrace(path)) passes.push_back(std::move(line.events));
    return passes;
}

struct Pointer {
    int x;
    int y;
    int held;  // left button's held-frame count
};

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatform({}); }

    // `ops` empty keeps the default trace selection (everything but draw_image).
    void StartPlatform(std::vector<std::string> ops) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // Other build trees may run the same test at the same time: the process id keeps them apart.
        tracePath = ::testing::TempDir() + "menu_" + name + "_" + std::to_string(getpid()) + ".jsonl";
        platform::StartOptions options;
        options.seed = 7;
        options.seedGiven = true;
        options.dataDir = PELMARK_TEST_ASSETS;
        options.traceFile = tracePath;
        options.traceOps = std::move(ops);
        driver = std::make_unique<PassDriver>(options);
        ASSERT_TRUE(driver->Started()) << platform::StartError();
    }

    void TearDown() override { Finish(); }

    void Construct() { scene.reset(new CMenuScene(&changer)); }

    // One loop pass with the pointer at p, the left button and S held for the frames given (the
    // counts a press gives by the game's counter rule: a test's sequence must follow it).
    void Step(Pointer p, int sHeld = 0) {
        PassInput input{p.x, p.y, p.held > 0, {}};
        if (sHeld > 0) input.keys.push_back(platform::key::kS);
        ASSERT_TRUE(driver->Begin(input));
        ASSERT_EQ(MouseButtonFrames[0], p.held) << "a held count the counter rule cannot give";
        ASSERT_EQ(KeyFrames[platform::key::kS], sHeld) << "a held count the counter rule cannot give";
        EndPass(*scene);
    }

    // Destroys the scene, shuts the platform down and returns the trace, one entry per pass.
    std::vector<PassEvents> Finish() {
        scene.reset();
        if (!driver) return {};
        driver->Finish();
        driver.reset();
        auto passes = ParseTrace(tracePath);
        std::remove(tracePath.c_str());
        return passes;
    }

    FakeChanger changer;
    std::unique_ptr<CMenuScene> scene;
    std::string tracePath;
    std::unique_ptr<PassDriver> driver;
};

// Sounds played in a pass, by file name ("sound/water.ogg").
inline int PlaysOf(const PassEvents& events, const std::string& file) {
    int n = 0;
    for (const TraceEvent& e : OfOp(events, "play_sound")) n += e.Get("file") == file;
    return n;
}

}  // namespace menu_test
