/*
 * Drives the program pass by pass: it sets the platform up, then repeats presenting, sampling
 * input, updating and drawing until the pass limit is reached or a step reports the end. BeginPass
 * presents first, so a frame drawn in one pass reaches the screen at the start of the next. The
 * platform is shut down on both ways out of RunPelmark, and after a good start its result decides
 * the exit code.
 */
#include "main/frame_loop.h"

#include <cstdio>

#include "main/input_sampler.h"
#include "platform/harness/start_options.h"
#include "platform/trace.h"
#include "scene/base_scene.h"
#include "scene/scene_mgr.h"

bool BeginPass() {
    return platform::Present() == 0 && platform::PumpMessages() == 0 && platform::ClearScreen() == 0;
}

bool SampleInput() {
    return UpdateKeyboard() == 0 && UpdateMouse() && UpdatePads();
}

void EndPass(CSceneMgr& sceneMgr) {
    sceneMgr.Update();
    sceneMgr.Draw();
    platform::trace::EndPass(sceneMgr.CurrentSceneName());
}

void EndPass(CBaseScene& scene) {
    scene.Update();
    scene.Draw();
    platform::trace::EndPass(scene.Name());
}

bool StartPlatform(const platform::StartOptions& options) {
    platform::SetStartOptions(options);
    platform::SetWindowCaption("Pelmark!");
    platform::SetScreenMode(480, 640, 16, 60);
    platform::SetWindowSize(480, 640);
    platform::SetWindowed(true);
    if (platform::Start() != 0) return false;
    platform::SetDrawTargetBackBuffer();
    return true;
}

int RunPelmark(const platform::StartOptions& options, long maxPasses, const LoopHooks& hooks) {
    if (!StartPlatform(options)) {
        // Reporting this as success would hide a broken set-up from the player and from scripts.
        std::fprintf(stderr, "pelmark: cannot start: %s\n", platform::StartError().c_str());
        platform::ReportStartFailure(platform::StartError());
        platform::Shutdown();
        return 1;
    }
    {
        // The inner block destroys the scene manager before platform::Shutdown runs, so the scenes
        // go while the platform is still up.
        CSceneMgr sceneMgr(&CSceneMgr::CreateScene, hooks.firstScene);
        for (long pass = 0; maxPasses < 0 || pass < maxPasses; ++pass) {
            // Leaving here skips both hooks and EndPass for this pass.
            if (!BeginPass() || !SampleInput()) break;
            if (hooks.beforeUpdate) hooks.beforeUpdate(pass, sceneMgr);
            EndPass(sceneMgr);
            if (hooks.afterPass) hooks.afterPass(pass, sceneMgr);
        }
    }
    // A run whose replay, trace, screenshots or sound file did not reach the disk whole has not done its job.
    return platform::Shutdown() == 0 ? 0 : 1;
}
