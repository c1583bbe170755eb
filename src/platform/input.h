#pragma once
// Devices as the frame loop samples them. Key codes are DirectInput keyboard scan codes.
#include <cstdint>

namespace platform {

namespace key {
inline constexpr int kEscape = 1;
inline constexpr int kEnter = 28;  // main keyboard
inline constexpr int kS = 31;
inline constexpr int kSpace = 57;
inline constexpr int kKeypadEnter = 156;
inline constexpr int kUp = 200;
inline constexpr int kDown = 208;
}  // namespace key

// table[code] non-zero while the key is down. 0 on success.
int ReadKeyboard(char table[256]);

// Bit 0 left, 1 right, 2 middle, 3..7 buttons 4 to 8.
int ReadMouseButtons();
// In game pixels relative to the play area; may lie outside 0..479 / 0..639. 0 on success.
int ReadPointer(int* x, int* y);
int SetPointer(int x, int y);

struct PadState {
    std::int32_t x, y, z, rx, ry, rz;
    std::int32_t slider[2];
    std::uint32_t pov[4];
    unsigned char buttons[32];  // 0x80 pressed, 0 released
};
int PadCount();
// pad: 1..4. 0 on success, -1 on failure (e.g. a pad number above the count).
int ReadPad(int pad, PadState* state);

}  // namespace platform
