#pragma once
// A game controller as the mouse and keys the game already reads: the left stick and the d-pad
// move the pointer across the play field, A is the left mouse button, Start is Enter, B is
// Escape and Y is S (held on the title, it opens the sound room). Portable: the SDL side only
// fills in PadControls.
namespace platform::detail {

struct PadControls {
    double stickX = 0, stickY = 0;                               // -1..1, y downward
    bool left = false, right = false, up = false, down = false;  // d-pad
    bool a = false, b = false, start = false, y = false;
};

// Merged state of every controller (any one pressing a button presses it).
PadControls Merge(const PadControls& first, const PadControls& second);

// Stick tilt below this moves nothing (sticks rarely rest at exactly 0).
inline constexpr double kStickDeadZone = 0.2;
// Pixels per frame at full tilt; the speed grows with the square of the tilt beyond the dead zone,
// so small tilts aim finely and a full tilt crosses the field in under a second.
inline constexpr double kStickMaxSpeed = 12.0;
// Pixels per frame while a d-pad direction is held: slow, for precise aiming.
inline constexpr double kDpadSpeed = 3.0;

// The pointer a controller moves, in game pixels, kept within the field.
class PadPointer {
  public:
    PadPointer(int fieldWidth, int fieldHeight) : width_(fieldWidth), height_(fieldHeight) {}

    // The mouse moved the pointer here: the controller goes on from there.
    void Follow(int x, int y);
    // One frame of the controls; true when they moved the pointer.
    bool Step(const PadControls& controls);
    int X() const;
    int Y() const;

  private:
    int width_, height_;
    double x_ = 0, y_ = 0;
};

}  // namespace platform::detail
