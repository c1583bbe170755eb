#include "main/frame_loop.h"

#include <cstdio>

#include "base/input.h"
#include "platform/trace.h"
#include "scene/scene_mgr.h"

int RunPelmark(const platform::StartOptions& options, long maxPasses, const LoopHooks& hooks) {
    platform::SetStartOptions(options);
    platform::SetWindowCaption("Pelmark!");
    platform::SetScreenMode(480, 640, 16, 60);
    platform::SetWindowSize(480, 640);
    platform::SetWindowed(true);
    if (platform::Start() != 0) {
        // Reporting this as success would hide a broken set-up from the player and from scripts.
        std::fprintf(stderr, "pelmark: cannot start: %s\n", platform::StartError().c_str());
        platform::Shutdown();
        return 1;
    }
    platform::SetDrawTargetBackBuffer();
    {
        CSceneMgr sceneMgr(&CSceneMgr::CreateScene, hooks.firstScene);
        for (long pass = 0; maxPasses < 0 || pass < maxPasses; ++pass) {
            if (platform::Present() != 0) break;
            if (platform::PumpMessages() != 0) break;
            if (platform::ClearScreen() != 0) break;
            if (UpdateKeyboard() != 0) break;
            if (!UpdateMouse()) break;
            if (!UpdatePads()) break;
            if (hooks.beforeUpdate) hooks.beforeUpdate(pass, sceneMgr);
            sceneMgr.Update();
            sceneMgr.Draw();
            platform::trace::EndPass(sceneMgr.CurrentSceneName());
        }
    }
    // A run whose replay, trace, screenshots or sound file did not reach the disk whole has not done its job.
    return platform::Shutdown() == 0 ? 0 : 1;
}
