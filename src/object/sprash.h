#pragma once
#include "object/object.h"

// The splash left where a drop burst: 14 frames over 42 updates; value is its life.
class CSprash : public CObject {
  public:
    CSprash(double x, double y, int color, const int* frames);
    void Update() override;
    void Draw() override;

    int frames[14]{};
};

// The frame a splash with this much life left shows: 41 and 40 frame 0, 39 frame 1, ..., 1 frame 13.
int SplashFrame(double value);
