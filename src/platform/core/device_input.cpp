#include "platform/core/device_input.h"

#include <algorithm>

#include "platform/core/core_parts.h"
#include "platform/core/key_map.h"
#include "platform/core/pad_pointer.h"
#include "platform/core/press_latch.h"
#include "platform/input.h"

namespace platform::detail {
namespace {

// The keys the window keeps for itself (USB HID usages).
constexpr int kHidReturn = 40;
constexpr int kHidF11 = 68;
constexpr int kHidF12 = 69;
constexpr int kMouseButtonCount = 5;

struct DeviceState {
    DeviceReadings readings;
    // Keys and mouse buttons as the passes show them, so that a press shorter than a pass counts.
    PressLatch keyLatches[kHidKeyCount];
    PressLatch buttonLatches[kMouseButtonCount];
    bool keyShown[kHidKeyCount] = {};
    bool enterHeldForFullscreen = false;  // Alt+Enter's Enter stays hidden until a pass shows it up
    int mouseButtons = 0;
    int pointerX = 0, pointerY = 0;

    // Game controllers, turned into the mouse and keys above (they stay joypads too).
    PadPointer padPointer{kGameWidth, kGameHeight};  // roams the game's own picture
    bool padOwnsPointer = false;                     // until the mouse moves again
    int warpX = -1, warpY = -1;                      // where the system pointer was last put, window pixels
    bool padEscape = false, padEnter = false, padS = false;
};

DeviceState& Devices() {
    static DeviceState state;
    return state;
}

PadControls Controls(const ControllerReading& c) {
    PadControls p;
    p.stickX = c.stickX / 32767.0;
    p.stickY = c.stickY / 32767.0;
    p.left = c.left;
    p.right = c.right;
    p.up = c.up;
    p.down = c.down;
    p.a = c.a;
    p.b = c.b;
    p.start = c.start;
    p.y = c.y;
    return p;
}

// The controllers' share of this pass: they may move the pointer, press the left button and keys.
void SampleControllers(DeviceState& d, int windowWidth, int windowHeight) {
    PadControls pc;
    for (const ControllerReading& c : d.readings.controllers) pc = Merge(pc, Controls(c));
    if (!d.padOwnsPointer) d.padPointer.Follow(d.pointerX, d.pointerY);
    if (d.padPointer.Step(pc)) {
        d.padOwnsPointer = true;
        // The system pointer goes along, so the player sees where the game aims.
        GameToWindow(d.padPointer.X(), d.padPointer.Y(), ScreenWidth(), ScreenHeight(), windowWidth,
                     windowHeight, &d.warpX, &d.warpY);
        WarpPointer(d.warpX, d.warpY);
    }
    if (d.padOwnsPointer) {
        d.pointerX = d.padPointer.X();
        d.pointerY = d.padPointer.Y();
    }
    if (pc.a) d.mouseButtons |= 1;
    d.padEscape = pc.b;
    d.padEnter = pc.start;
    d.padS = pc.y;
}

}  // namespace

void DevicesStart() {
    Devices() = DeviceState{};
    if (!Headless()) OpenInputDevices();
}

void DevicesStop() {
    CloseInputDevices();
    Devices() = DeviceState{};
}

void SampleDevices() {
    DeviceState& d = Devices();
    ReadInputDevices(&d.readings);
    int ww = 0, wh = 0;
    ReadWindowSize(&ww, &wh);
    WindowToGame(d.readings.pointerX, d.readings.pointerY, ScreenWidth(), ScreenHeight(), ww, wh, &d.pointerX,
                 &d.pointerY);
    for (int hid = 0; hid < kHidKeyCount; ++hid)
        d.keyShown[hid] = d.keyLatches[hid].Pass(d.readings.keyDown[hid]);
    if (!d.keyShown[kHidReturn]) d.enterHeldForFullscreen = false;
    d.mouseButtons = 0;
    for (int b = 0; b < kMouseButtonCount; ++b) {
        if (d.buttonLatches[b].Pass((d.readings.mouseButtons >> b) & 1)) d.mouseButtons |= 1 << b;
    }
    SampleControllers(d, ww, wh);
}

void DeviceKeys(bool table[256]) {
    const DeviceState& d = Devices();
    std::fill(table, table + 256, false);
    for (int hid = 0; hid < kHidKeyCount; ++hid) {
        if (!d.keyShown[hid]) continue;
        if (hid == kHidF11 || hid == kHidF12) continue;
        if (hid == kHidReturn && d.enterHeldForFullscreen) continue;
        if (const int code = DirectInputCode(hid)) table[code] = true;
    }
    table[key::kEscape] = table[key::kEscape] || d.padEscape;
    table[key::kEnter] = table[key::kEnter] || d.padEnter;
    table[key::kS] = table[key::kS] || d.padS;
}

int DeviceMouseButtons() {
    return Devices().mouseButtons;
}

void DevicePointer(int* x, int* y) {
    *x = Devices().pointerX;
    *y = Devices().pointerY;
}

void MoveDevicePointer(int x, int y) {
    int ww = 0, wh = 0;
    ReadWindowSize(&ww, &wh);
    int wx = 0, wy = 0;
    GameToWindow(x, y, ScreenWidth(), ScreenHeight(), ww, wh, &wx, &wy);
    WarpPointer(wx, wy);
}

void KeyPressed(int hidKey, bool altHeld) {
    if (hidKey >= 0 && hidKey < kHidKeyCount) Devices().keyLatches[hidKey].Changed(true);
    if (hidKey == kHidF11) {
        ToggleFullscreen();
    } else if (hidKey == kHidF12) {
        if (!Headless()) SaveScreenshotNow();
    } else if (hidKey == kHidReturn && altHeld) {
        Devices().enterHeldForFullscreen = true;
        ToggleFullscreen();
    }
}

void KeyReleased(int hidKey) {
    if (hidKey >= 0 && hidKey < kHidKeyCount) Devices().keyLatches[hidKey].Changed(false);
}

void MouseButtonPressed(int button) {
    if (button >= 0 && button < kMouseButtonCount) Devices().buttonLatches[button].Changed(true);
}

void MouseButtonReleased(int button) {
    if (button >= 0 && button < kMouseButtonCount) Devices().buttonLatches[button].Changed(false);
}

void PointerMoved(int x, int y) {
    DeviceState& d = Devices();
    // A move of the player's own (not the one the controller made) gives the mouse the pointer back.
    if (x != d.warpX || y != d.warpY) d.padOwnsPointer = false;
}

}  // namespace platform::detail
