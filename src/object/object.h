#pragma once
#include "base/task.h"

// What the player sees, by class:
//   CEnemy   a drop: red or blue, carrying a number; drifts down; the missions are about its number
//   CPlayer  a shot: the black disc the launcher fires toward the pointer
//   CBomb    a fragment: one of the four pieces a burst drop throws upward; it adds its number to a
//            drop of its colour and takes it from a drop of the other colour
//   CSprash  a splash: the picture left for a moment where a drop burst
//   CObjectMgr  keeps them all, moves them, and settles what touches what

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
