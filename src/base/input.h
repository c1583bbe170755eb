#pragma once
// Input as the scenes see it: sampled once a frame, before any scene code runs.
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

// Each returns as the frame loop needs it: UpdateKeyboard the platform's read result (0 = success),
// the other two true when their reads succeeded.
int UpdateKeyboard();
bool UpdateMouse();
bool UpdatePads();

// The held-frame counter of the button with this mask; -1 for a mask not in MouseButtonMasks.
int GetMouseButtonFrames(int mask);

// Back to the start-of-program state (every counter 0).
void ResetInput();
