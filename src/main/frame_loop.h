#pragma once
#include <functional>

#include "platform/system.h"
#include "scene/scene_id.h"

class CSceneMgr;

// For test drivers: the first scene, and a call made in every pass after input sampling and before
// the scene manager's update (to steer a scene the way a player hardly could).
struct LoopHooks {
    eScene firstScene = eScene_Menu;
    std::function<void(long pass, CSceneMgr& sceneMgr)> beforeUpdate;
};

// The whole program: set-up, the frame loop, shutdown. Both entry points run it.
// maxPasses < 0 runs until the window closes. Returns the process exit code: 0 when the loop
// ended, 1 when the platform could not start or an output asked for (trace, screenshot, WAV file)
// was not written whole (the cause is printed on stderr).
int RunPelmark(const platform::StartOptions& options, long maxPasses = -1, const LoopHooks& hooks = {});
