#pragma once
// Host keys to the game's key codes (DirectInput keyboard scan codes). The host side is the USB HID
// usage number of the key, which is what SDL's scancodes are.

namespace platform::detail {

// 0 for a key without a DirectInput code.
int DirectInputCode(int hidScancode);

}  // namespace platform::detail
