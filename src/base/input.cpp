/*
 * Holds the input state as plain globals and turns each frame's down or up readings into
 * held-frame counts. The three Count functions pass every entry of their device through one rule,
 * so each must run exactly once a frame for a count to equal the frames held.
 */
#include "base/input.h"

#include <cstring>

std::int32_t KeyFrames[256];
std::int32_t MouseButtonFrames[8];
std::int32_t MouseX;
std::int32_t MouseY;
std::int32_t PadCount;
platform::PadState PadStates[4];
std::int32_t PadButtonFrames[4][32];
const std::int32_t MouseButtonMasks[8] = {1, 2, 4, 8, 16, 32, 64, 128};
const std::int32_t PadIds[4] = {1, 2, 3, 4};

namespace {
void ApplyCounterRule(std::int32_t& counter, bool down) {
    counter = down ? counter + 1 : 0;
}
}  // namespace

void CountKeys(const char keys[256]) {
    for (int i = 0; i < 256; ++i) ApplyCounterRule(KeyFrames[i], keys[i] != 0);
}

void CountMouseButtons(int buttons) {
    for (int i = 0; i < 8; ++i) ApplyCounterRule(MouseButtonFrames[i], (buttons & MouseButtonMasks[i]) != 0);
}

// `pad` is a row index from 0 to 3 and goes unchecked; it is not an id from PadIds.
void CountPadButtons(int pad, const platform::PadState& state) {
    for (int j = 0; j < 32; ++j) ApplyCounterRule(PadButtonFrames[pad][j], state.buttons[j] == 0x80);
}

int GetMouseButtonFrames(int mask) {
    for (int i = 0; i < 8; ++i) {
        if (MouseButtonMasks[i] == mask) return MouseButtonFrames[i];
    }
    return -1;
}

void ResetInput() {
    std::memset(KeyFrames, 0, sizeof KeyFrames);
    std::memset(MouseButtonFrames, 0, sizeof MouseButtonFrames);
    MouseX = MouseY = PadCount = 0;
    std::memset(PadStates, 0, sizeof PadStates);
    std::memset(PadButtonFrames, 0, sizeof PadButtonFrames);
}
