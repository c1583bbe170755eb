#pragma once
// The input samplers of the frame loop: the devices (or a headless run's script) read through the
// platform, once a pass, into the counters of base/input.h.

// Each returns as the frame loop needs it: UpdateKeyboard the platform's read result (0 = success),
// the other two true when their reads succeeded.
int UpdateKeyboard();
bool UpdateMouse();
bool UpdatePads();
