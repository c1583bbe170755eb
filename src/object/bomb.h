#pragma once
#include "object/object.h"

// A fragment of a burst drop: value is its life in frames, subValue its power.
class CBomb : public CObject {
  public:
    CBomb(double x, double y, double angle, int power, int color, int image);
    void Update() override;
    void Draw() override;

    int image{0};
};
