#pragma once
#include "base/task.h"

// Base of every play-field object: drops, shots, fragments and splashes.
class CObject : public CTask {
  public:
    double x{0};         // centre, screen pixels
    double y{0};         // centre, screen pixels, y down
    double vx{0};        // added to x at each update
    double vy{0};        // added to y at each update
    double value{0};     // the kind's main number (a drop's number, a shot's strength, a life)
    double subValue{0};  // the kind's second number (a drop's number at its last update, a power)
    int radius{0};       // collision radius
    int color{0};        // 0 red, 1 blue, -1 a shot
};
