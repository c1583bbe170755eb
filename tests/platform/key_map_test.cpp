// Host keys (USB HID usages, which SDL's scancodes are) to the game's DirectInput key codes.
#include <gtest/gtest.h>

#include <set>

#include "platform/input.h"
#include "platform/core/key_map.h"

namespace {

using platform::detail::DirectInputCode;

// Checks DirectInputCode, which takes a HID usage number and returns the game's key code, first
// against a table of known pairs and then for clashes across letters and digits. A result of 0
// means that the key has no code.
TEST(KeyMap, KeysTheGameReadsAndKeypadEnter) {
    struct Case {
        int hid;
        int code;
        const char* key;
    };
    const Case cases[] = {
        {41, platform::key::kEscape, "Escape"},
        {40, platform::key::kEnter, "Enter"},
        {22, platform::key::kS, "S"},
        {82, platform::key::kUp, "Up"},
        {81, platform::key::kDown, "Down"},
        {88, platform::key::kKeypadEnter, "keypad Enter"},
        {44, platform::key::kSpace, "Space"},
        {4, 0x1E, "A"},  {29, 0x2C, "Z"},   {30, 0x02, "1"},   {39, 0x0B, "0"},
        {58, 0x3B, "F1"}, {68, 0x57, "F11"}, {69, 0x58, "F12"},
        {224, 0x1D, "left Ctrl"}, {228, 0x9D, "right Ctrl"}, {226, 0x38, "left Alt"}, {230, 0xB8, "right Alt"},
        {74, 0xC7, "Home"}, {77, 0xCF, "End"}, {75, 0xC9, "Page Up"}, {78, 0xD1, "Page Down"},
        {73, 0xD2, "Insert"}, {76, 0xD3, "Delete"}, {80, 0xCB, "Left"}, {79, 0xCD, "Right"},
        {98, 0x52, "keypad 0"}, {97, 0x49, "keypad 9"}, {84, 0xB5, "keypad /"},
        {0, 0, "unknown"}, {-1, 0, "negative"}, {100000, 0, "far out of range"},
    };
    // Numbers outside the key range, negative or huge, must give 0 like an unknown key, not index
    // past a table.
    for (const Case& c : cases) EXPECT_EQ(DirectInputCode(c.hid), c.code) << c.key;
}

TEST(KeyMap, EveryLetterAndDigitHasACodeOfItsOwn) {
    std::set<int> codes;
    // Usages 4 to 29 are A to Z and 30 to 39 are the digits, 36 keys in all.
    for (int hid = 4; hid <= 39; ++hid) {
        const int code = DirectInputCode(hid);
        EXPECT_GT(code, 0) << hid;
        codes.insert(code);
    }
    // A set drops duplicates, so a smaller size means two keys share a code.
    EXPECT_EQ(codes.size(), 36u);
}

}  // namespace
