#include "platform/core/press_latch.h"

#include <algorithm>

namespace platform::detail {

void PressLatch::Changed(bool down) {
    if (down == told_) return;  // the state read at a pass already showed it
    told_ = down;
    ++unshown_;
    // A pass shows one change, so the game sees at most one whole press (down, then up) for the
    // changes of one pass; further whole presses in the same pass are folded into it rather than
    // queued for later passes, where they would come late and pile up behind a drumming finger.
    if (unshown_ > 2) unshown_ -= 2;
}

bool PressLatch::Pass(bool downNow) {
    bool next = !shown_;
    if (unshown_ == 0) {
        // Nothing told: the state as read. It may be newer than the events (a press the next
        // events will tell) or the only word there is (a press outside the window tells no event);
        // either way it is what the button is now.
        told_ = downNow;
        next = downNow;
    }
    if (shown_ && !next && downPasses_ == 1) {
        next = true;  // the release waits a pass
    } else if (unshown_ > 0) {
        --unshown_;
    }
    shown_ = next;
    downPasses_ = shown_ ? std::min(downPasses_ + 1, 2) : 0;
    return shown_;
}

}  // namespace platform::detail
