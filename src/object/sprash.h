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
