#pragma once
#include <functional>

#include "platform/harness/start_options.h"
#include "platform/system.h"
#include "scene/scene_id.h"

class CBaseScene;
class CSceneMgr;

// For test drivers and the programs: the first scene, and a call made in every pass after input
// sampling and before the scene manager's update (to steer a scene the way a player hardly could).
struct LoopHooks {
    eScene firstScene = eScene_Menu;
    std::function<void(long pass, CSceneMgr& sceneMgr)> beforeUpdate;
    // Called at the end of every pass, once the scene has drawn and the pass's trace line is out.
    std::function<void(long pass, CSceneMgr& sceneMgr)> afterPass;
};

// The whole program: set-up, the frame loop, shutdown. Both entry points run it.
// maxPasses < 0 runs until the window closes. Returns the process exit code: 0 when the loop
// ended, 1 when the platform could not start or an output asked for (trace, screenshot, WAV file)
// was not written whole (the cause is printed on stderr).
int RunPelmark(const platform::StartOptions& options, long maxPasses = -1, const LoopHooks& hooks = {});

// The platform set up and started as the programs start it; false when it cannot (StartError()
// names the cause).
bool StartPlatform(const platform::StartOptions& options);

// One pass of the loop in its three steps, for RunPelmark and for drivers (main/pass_driver.h)
// that put input of their own into the counters or time the steps.
// Shows the last frame, pumps the messages, clears the back buffer; false when the loop is over.
bool BeginPass();
// Samples the keyboard, the mouse and the pads into the counters; false when a read failed.
bool SampleInput();
// The scene's update and draw, then the end of the pass's line in the trace.
void EndPass(CSceneMgr& sceneMgr);
void EndPass(CBaseScene& scene);
