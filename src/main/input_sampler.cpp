/*
 * Reads the keyboard, mouse and pads and feeds each reading straight into the held-frame counters,
 * which advance once per call.
 */
#include "main/input_sampler.h"

#include <cstring>

#include "base/input.h"
#include "platform/input.h"

int UpdateKeyboard() {
    char table[256];
    // Zeroed first, so entries the read leaves unwritten count as keys that are up.
    std::memset(table, 0, sizeof table);
    const int result = platform::ReadKeyboard(table);
    CountKeys(table);
    return result;
}

bool UpdateMouse() {
    CountMouseButtons(platform::ReadMouseButtons());
    return platform::ReadPointer(&MouseX, &MouseY) == 0;
}

bool UpdatePads() {
    PadCount = platform::PadCount();
    for (int i = 0; i < 4 && i < PadCount; ++i) {
        const int result = platform::ReadPad(PadIds[i], &PadStates[i]);
        CountPadButtons(i, PadStates[i]);
        if (result != 0) return false;
    }
    return true;
}
