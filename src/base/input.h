#pragma once
// Input as the scenes see it: sampled once a frame (main/input_sampler.h), before any scene code runs.
// A counter holds the number of consecutive frames its key or button has been down, 0 when up.
#include <cstdint>

#include "platform/input.h"

extern std::int32_t KeyFrames[256];
extern std::int32_t MouseButtonFrames[8];
extern std::int32_t MouseX;
extern std::int32_t MouseY;
extern std::int32_t PadCount;
extern platform::PadState PadStates[4];
extern std::int32_t PadButtonFrames[4][32];
extern const std::int32_t MouseButtonMasks[8];
extern const std::int32_t PadIds[4];

// The counter rule, one frame of input at a time: a counter goes up by one while its key or button
// is down and back to 0 when it is up. `keys` holds 256 entries (non-zero = down), `buttons` the
// mouse buttons as MouseButtonMasks, `pad` a pad's 32 buttons (0x80 = down).
void CountKeys(const char keys[256]);
void CountMouseButtons(int buttons);
void CountPadButtons(int pad, const platform::PadState& state);

// The held-frame counter of the button with this mask; -1 for a mask not in MouseButtonMasks.
int GetMouseButtonFrames(int mask);

// Back to the start-of-program state (every counter 0).
void ResetInput();
