#pragma once
// The crowded play field the frame benchmarks lay out afresh for every measured frame: 40 drops
// spread over the upper field, 4 shots rising from the launcher aimed at random points, 200 fragments
// and 40 splashes scattered.
#include <memory>

#include "base/input.h"
#include "object/object_mgr.h"
#include "platform/random.h"

namespace bench {

inline void LayOutCrowdedField(CObjectMgr& mgr, int (&dropFrames)[2][25], int* dropSounds, int* shotImage) {
    mgr.objects.clear();
    mgr.lastX.clear();
    mgr.lastY.clear();
    mgr.ages.clear();
    BombList.clear();
    SplashList.clear();
    for (int i = 0; i < 40; ++i) {
        const int colour = platform::Random(1);
        mgr.AddObject(1, dropFrames[colour], dropSounds, 40 + 50 * (i % 8) + platform::Random(20),
                      20 + 100 * (i / 8) + platform::Random(40), 1.0, colour);
        mgr.ages.back() = platform::Random(10);
    }
    for (int i = 0; i < 4; ++i) {
        MouseX = platform::Random(479);
        MouseY = platform::Random(400);
        mgr.AddObject(0, shotImage, dropSounds, 100 + 90 * i, 630 - 60 * i, 1.0, -1.0);
    }
    for (int i = 0; i < 200; ++i) {
        const int colour = platform::Random(1);
        BombList.push_back(std::make_shared<CBomb>(platform::Random(479), platform::Random(639),
                                                   platform::Random(628) / 100.0, 1 + platform::Random(4), colour,
                                                   mgr.fragmentImages[colour]));
        BombList.back()->value = 1 + platform::Random(49);
    }
    for (int i = 0; i < 40; ++i) {
        const int colour = platform::Random(1);
        SplashList.push_back(std::make_shared<CSprash>(platform::Random(479), platform::Random(639), colour,
                                                       mgr.splashImages[colour]));
        SplashList.back()->value = 2 + platform::Random(40);
    }
}

}  // namespace bench
