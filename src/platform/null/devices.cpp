// The null back end's input devices: a keyboard and a mouse nobody touches and no joypads. The
// pointer stays where the game last put it, as a real one does while the player leaves it alone.
#include "platform/core/backend.h"
#include "platform/null/null_parts.h"

namespace platform::detail {
namespace {

struct Pointer {
    int x = 0;
    int y = 0;
    bool warped = false;  // moved by WarpPointer since the last events
};

Pointer& ThePointer() {
    static Pointer pointer;
    return pointer;
}

}  // namespace

void DeliverPointerWarp() {
    Pointer& p = ThePointer();
    if (!p.warped) return;
    p.warped = false;
    PointerMoved(p.x, p.y);
}

void OpenInputDevices() {}

void CloseInputDevices() {
    ThePointer() = Pointer{};
}

void ReadInputDevices(DeviceReadings* readings) {
    for (bool& down : readings->keyDown) down = false;
    readings->pointerX = ThePointer().x;
    readings->pointerY = ThePointer().y;
    readings->mouseButtons = 0;
    readings->controllers.clear();
}

void WarpPointer(int x, int y) {
    Pointer& p = ThePointer();
    p.x = x;
    p.y = y;
    p.warped = true;
}

int JoypadCount() {
    return 0;
}

void ReadJoypad(int, JoypadReading* reading) {
    *reading = JoypadReading{};
}

}  // namespace platform::detail
