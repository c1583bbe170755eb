#pragma once
#include "object/object.h"

// The shot: a black disc fired from the launcher toward the pointer; never moves down.
class CPlayer : public CObject {
  public:
    CPlayer(int value, int color, int image, double x, double y);
    void Update() override;
    void Draw() override;

    int image{0};  // kept, never drawn
};
