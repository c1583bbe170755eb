#pragma once
// A button or a key as the game sees it: once a pass. A tap on a touchpad, a quick finger or a key
// struck fast goes down and up between two passes; read only as it is at the pass, such a press
// would never count. The latch keeps the changes the events told since the last pass and shows
// them one a pass, and shows every press for two passes at least: the title starts a game on the
// second pass of a press, so a press the game saw for one pass only would start nothing there.
// A press begun and ended since the last pass therefore reads down in the next two passes and up
// in the one after; a press held through two passes or more reads exactly as the button is at
// each pass.
namespace platform::detail {

class PressLatch {
  public:
    // The button went down (true) or up (false), as an event told it.
    void Changed(bool down);
    // Once a pass: what the game sees this pass, given the button's state read now. With no change
    // told since the last pass that is the state read now; otherwise the next change not yet shown.
    // Either way a press shown for one pass only stays down for a second one.
    bool Pass(bool downNow);

  private:
    bool shown_ = false;  // what the last pass showed
    int downPasses_ = 0;  // passes in a row the press has been shown, counted up to 2
    bool told_ = false;   // where the events left the button
    int unshown_ = 0;     // changes told and not shown yet
};

}  // namespace platform::detail
