// Verification watches the play scene's own clears: steered clears (a drop laid on the field showing
// the mission's target, as the game driver lays them) come out at the passes they were made, the
// same with only what the rules read as with everything drawn and mixed, and the trace is the same.
#include "main/verify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/options.h"
#include "object/object_mgr.h"
#include "scene/game_scene.h"
#include "scene/scene_mgr.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game from its first pass: the play scene's first update is pass 0, so the update counted N is pass
// N - 1. Drops showing the target are laid before the updates counted in `clearAt`.
LoopHooks SteeredClears(std::vector<long> clearAt) {
    LoopHooks hooks;
    hooks.firstScene = eScene_Game;
    hooks.beforeUpdate = [clearAt](long pass, CSceneMgr& sceneMgr) {
        auto* game = dynamic_cast<CGameScene*>(sceneMgr.CurrentScene());
        if (game == nullptr || MissionLevel > 2) return;
        for (const long at : clearAt) {
            if (pass + 1 != at) continue;
            game->objectMgr.AddObject(1, game->dropFrames[0], game->dropSounds, 240, 320, 1.0, 0);
            game->objectMgr.objects.back()->value = MissionTargets[MissionLevel];
        }
    };
    return hooks;
}

platform::StartOptions Options(bool rulesOnly, const std::string& trace) {
    HeadlessRun run = DefaultHeadlessRun(0);
    run.options.seed = 5;
    run.options.dataDir = PELMARK_TEST_ASSETS;
    run.options.rulesOnly = rulesOnly;
    run.options.traceFile = trace;
    run.options.traceOps = {"change_scene", "draw_image",         "draw_text",          "movie",
                            "play_sound",   "release_all_images", "release_all_sounds", "set_mouse",
                            "stop_sound"};
    return run.options;
}

TEST(Verify, SeesEachClearAtItsPassWithAndWithoutDrawing) {
    const struct {
        const char* name;
        std::vector<long> steer;
        long passes;
        std::string says;
    } cases[] = {
        // Three missions: the third ends the game at once, and the result screen follows.
        {"all three",
         {400, 900, 1500},
         1700,
         "game 1 cleared 3 passes 1500 clears 400,900,1500 ended result\nend passes 1700 games 1\n"},
        // One mission, then the session ends while the clock runs.
        {"one, still running",
         {300},
         800,
         "game 1 cleared 1 passes 300 clears 300 ended running\nend passes 800 games 1\n"},
        // Two missions make the game outlast its music (73.5 s): the music starts again when it ends.
        {"two, the music again",
         {400, 900},
         5000,
         "game 1 cleared 2 passes 900 clears 400,900 ended running\nend passes 5000 games 1\n"},
        {"none", {}, 200, "game 1 cleared 0 passes 0 clears - ended running\nend passes 200 games 1\n"},
    };
    // The process's own names: the suite runs in several builds at once (CI's steps side by side).
    const std::string dir = ::testing::TempDir() + "pelmark-verify-" + std::to_string(::getpid()) + "-";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string texts[2], traces[2];
        for (int rulesOnly = 0; rulesOnly < 2; ++rulesOnly) {
            const std::string trace = dir + "verify_" + std::to_string(rulesOnly) + ".jsonl";
            Verification verification;
            std::string error;
            ASSERT_EQ(VerifySession(Options(rulesOnly != 0, trace), c.passes, &verification, &error,
                                    SteeredClears(c.steer)),
                      0)
                << error;
            texts[rulesOnly] = VerificationText(verification);
            traces[rulesOnly] = ReadAll(trace);
        }
        EXPECT_EQ(texts[0], c.says);
        EXPECT_EQ(texts[1], c.says);
        EXPECT_FALSE(traces[0].empty());
        EXPECT_TRUE(traces[0] == traces[1]) << "the trace with only what the rules read differs";
        if (c.passes > 4700) {
            // The music's second start is in the trace, so the two runs agree on where it ended.
            const std::string music = "\"file\":\"sound/pelmark";
            std::size_t starts = 0;
            for (std::size_t at = traces[0].find(music); at != std::string::npos;
                 at = traces[0].find(music, at + 1))
                ++starts;
            EXPECT_GE(starts, 2u);
        }
    }
}

}  // namespace
