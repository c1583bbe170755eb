#pragma once
#include "object/object.h"

// A numbered drop: drifts down, animates, and answers changes of its number with sounds.
class CEnemy : public CObject {
public:
    // frames: 25 handles; sounds: combo_01..combo_10, babble, spread; fonts: number, combo.
    CEnemy(double x, double y, int color, const int* frames, const int* sounds, const int* fonts);
    // Plays the spread sound when the drop goes with a number of 0 or less.
    ~CEnemy() override;

    void Update() override;
    void Draw() override;

    int animCount{0};
    int comboCount{0};
    int sounds[12]{};  // [0] babble, [1..10] combo_01..combo_10, [11] spread
    int frames[25]{};
    int numberFont{0};
    int comboFont{0};
};
