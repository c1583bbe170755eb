// Runs a game from the play scene's first frame under the headless platform: the game's own frame
// loop, but with the play scene as the first scene, and with a few ways to force what a scripted
// player could hardly make happen (a mission clear, a shot on every drop). Writes the same trace and
// screenshots as pelmark-headless.
//
//   game_driver --frames N [--seed N] [--data DIR] [--input FILE] [--trace FILE] [--trace-ops a,b]
//               [--screenshot F:PATH]... [--clear F]... [--hit F]...
//
// --clear F: before the update of pass F, a drop showing the current mission's target is added
// (it clears the mission in that update). --hit F: before the update of pass F, a shot is laid on
// every drop (each bursts in that update).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "main/frame_loop.h"
#include "main/options.h"
#include "object/object_mgr.h"
#include "scene/game_scene.h"
#include "scene/scene_mgr.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "game_driver: %s\n", why);
    return 2;
}

void ForceClear(CGameScene& scene) {
    if (MissionLevel > 2) return;
    scene.objectMgr.AddObject(1, scene.dropFrames[0], scene.dropSounds, 240, 320, 1.0, 0);
    scene.objectMgr.objects.back()->value = MissionTargets[MissionLevel];
}

void HitEveryDrop(CGameScene& scene) {
    const auto drops = scene.objectMgr.objects;  // AddObject appends to the list we walk
    for (const auto& drop : drops) {
        if (drop->color != 0 && drop->color != 1) continue;
        scene.objectMgr.AddObject(0, &scene.shotImage, scene.dropSounds, drop->x, drop->y, 1.0, -1.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessRun run = DefaultHeadlessRun(-1);
    std::set<long> clears, hits;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("missing value for " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--clear") {
            clears.insert(std::atol(value.c_str()));
            continue;
        }
        if (arg == "--hit") {
            hits.insert(std::atol(value.c_str()));
            continue;
        }
        std::string error;
        switch (TakeHeadlessOption(arg, value, run, &error)) {
            case OptionTaken::Yes:
                break;
            case OptionTaken::Bad:
                return Usage(error.c_str());
            case OptionTaken::Unknown:
                return Usage(("unknown option " + arg).c_str());
        }
    }
    if (run.frames < 0) return Usage("--frames is required");

    LoopHooks hooks;
    hooks.firstScene = eScene_Game;
    hooks.beforeUpdate = [&](long pass, CSceneMgr& sceneMgr) {
        if (auto* game = dynamic_cast<CGameScene*>(sceneMgr.CurrentScene())) {
            if (clears.count(pass)) ForceClear(*game);
            if (hits.count(pass)) HitEveryDrop(*game);
        }
    };
    return RunPelmark(run.options, run.frames, hooks);
}
