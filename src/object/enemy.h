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

// Every sound a drop makes goes through here: once, in the background, from the start.
// Tests may point it at a recorder.
using DropSoundPlayer = void (*)(int sound);
extern DropSoundPlayer PlayDropSound;

// Collision radius of a drop created with this starting number: 32 for 1, 31 for 2 to 5.
int DropRadius(double number);
// Scale at which a drop showing `value` is drawn (0.8 for 1, a hair smaller above).
double DropScale(double value);
// How far left of the centre the number's left edge sits: 5 below 10, 12 from 10 on.
int NumberIndent(double value);
// Which entry of `sounds` the n-th rise in a row plays.
int ComboSoundIndex(int comboCount);
