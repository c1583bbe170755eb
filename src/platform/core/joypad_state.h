#pragma once
// A joypad as the game reads it, from what the back end read: axes -1000..1000, hats as bearings in
// hundredths of a degree clockwise from up (0xFFFFFFFF centred), buttons 0x80 while down.
#include "platform/core/core_parts.h"
#include "platform/input.h"

namespace platform::detail {

// Fills every field of `state`.
void FillPadState(const JoypadReading& reading, PadState* state);

}  // namespace platform::detail
