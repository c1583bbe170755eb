// The result screen's pictures left for review in <build>/screenshots/: drawn from the game's own
// pictures, which only the SDL platform decodes (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "result_scene_harness.h"
#include "scene/game_scene.h"
#include "scene/result_scene.h"

namespace {

using rooms::Input;
using rooms::ResultRun;
using rooms::Session;
using rooms::StartResult;

TEST(ResultScene, ScreenshotsOfFailedAndFullClear) {
    const std::string dir = rooms::ScreenshotDir();
    for (int cleared : {0, 3}) {
        ClearedMissions = cleared;
        Session::Options options;
        const std::string path = dir + (cleared == 0 ? "/result_failed.png" : "/result_all_cleared.png");
        std::remove(path.c_str());
        // The pass whose picture is taken is known only once the first pass has run, so the
        // frame index is predicted from a fresh platform: passes count from its start.
        Session probe("result_probe");
        ASSERT_TRUE(probe.Started());
        probe.BeginPass(Input{});
        const int firstPass = probe.frame;
        probe.Finish();
        options.screenshots = {{firstPass + 159, path}};
        Session session("result_shot", options);
        ASSERT_TRUE(session.Started());
        ResultRun run = StartResult(session, Input{{}, false, 240, 560});
        for (int n = 2; n <= 161; ++n) session.Pass(*run.scene, Input{{}, false, 240, 560});
        run.scene.reset();
        session.Finish();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr) << path;
        if (f) std::fclose(f);
    }
}

}  // namespace
