// The keyboard, the mouse, joypads and game controllers as SDL reads them; what they mean to the
// game is the core's (core/input.cpp).
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/core/backend.h"
#include "platform/sdl/sdl_parts.h"

namespace platform::detail {
namespace {

// Reads the devices through SDL and hands the results to the core without giving them a meaning.
// Events pass key, button and pointer changes on as they happen and keep the lists of open joypads
// and controllers up to date; ReadInputDevices and ReadJoypad report the current state on request.
// OpenInputDevices picks up what is already connected and CloseInputDevices empties the lists. The
// checks here stop the build if SDL's key range or hat bits do not fit the core's.
static_assert(SDL_NUM_SCANCODES <= kHidKeyCount, "every key SDL knows has its place");
// ReadJoypad copies hat values unchanged, so the bits must be the same on both sides; diagonals
// are combinations of these four.
static_assert(SDL_HAT_UP == kHatUp && SDL_HAT_RIGHT == kHatRight && SDL_HAT_DOWN == kHatDown &&
                  SDL_HAT_LEFT == kHatLeft,
              "hats go to the core as SDL gives them");

// Owns the open SDL handles. A device known to SDL as a controller can be in both lists, once as
// each kind.
struct Devices {
    std::vector<SDL_Joystick*> pads;  // in the order they were opened
    std::vector<SDL_GameController*> controllers;
};

Devices& Dev() {
    static Devices devices;
    return devices;
}

void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : Dev().controllers) {
        // The instance id stays with a device while it is connected, unlike its index. A device
        // found by OpenInputDevices and announced again by an event is therefore opened only once.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    }
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) Dev().controllers.push_back(c);
}

void CloseController(SDL_JoystickID id) {
    auto& list = Dev().controllers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            // Erasing ends the walk, since the iterator is no longer valid; OpenController allows
            // one entry per id, so there is no second one to find.
            list.erase(it);
            return;
        }
    }
}

void OpenPad(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_Joystick* j : Dev().pads) {
        if (SDL_JoystickInstanceID(j) == id) return;
    }
    if (SDL_Joystick* j = SDL_JoystickOpen(deviceIndex)) Dev().pads.push_back(j);
}

void ClosePad(SDL_JoystickID id) {
    auto& pads = Dev().pads;
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (SDL_JoystickInstanceID(*it) == id) {
            SDL_JoystickClose(*it);
            // Pads behind the removed one move down a place, so the indexes ReadJoypad takes
            // change when a pad is unplugged.
            pads.erase(it);
            return;
        }
    }
}

ControllerReading ReadController(SDL_GameController* c) {
    ControllerReading r;
    // Stick values go out as SDL gives them, -32768 to 32767, without scaling or a dead zone.
    r.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    r.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    r.left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    r.right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    r.up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    r.down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    r.a = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    r.b = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B);
    r.start = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START);
    r.y = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y);
    return r;
}

// SDL's button numbers as bits of DeviceReadings::mouseButtons; -1 for a button the game has no bit for.
int MouseButtonBit(Uint8 button) {
    // A table is needed because SDL numbers the middle button 2 and the right one 3, while the
    // game's bits have right before middle. The bits match the masks in ReadInputDevices: X1 is
    // bit 3, value 8.
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

void InputHandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Only the first press is passed on, not the repeats of a held key. Alt goes along as
            // it stood at the press.
            if (!e.key.repeat) KeyPressed(e.key.keysym.scancode, (e.key.keysym.mod & KMOD_ALT) != 0);
            break;
        case SDL_KEYUP:
            KeyReleased(e.key.keysym.scancode);
            break;
        case SDL_JOYDEVICEADDED:
            // SDL gives a device index when a device is added and an instance id when one is
            // removed, which is why opening and closing take different arguments.
            if (!Headless()) OpenPad(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (!Headless()) ClosePad(e.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!Headless()) OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (!Headless()) CloseController(e.cdevice.which);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Passed on as events too, so a click that begins and ends between two calls of
            // ReadInputDevices still reaches the core.
            if (const int bit = MouseButtonBit(e.button.button); bit >= 0) {
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    MouseButtonPressed(bit);
                } else {
                    MouseButtonReleased(bit);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            PointerMoved(e.motion.x, e.motion.y);
            break;
        default:
            break;
    }
}

void OpenInputDevices() {
    // SDL can only list devices of a subsystem that has been started; without it the list stays
    // empty and the game runs without pads.
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    }
}

void CloseInputDevices() {
    Devices& dev = Dev();
    for (SDL_Joystick* j : dev.pads) SDL_JoystickClose(j);
    for (SDL_GameController* c : dev.controllers) SDL_GameControllerClose(c);
    // Empties the lists so no closed handle can be used again; JoypadCount gives 0 from here on.
    dev = Devices{};
}

void ReadInputDevices(DeviceReadings* readings) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Every entry is written, those beyond SDL's count as not pressed, so nothing remains from an
    // earlier reading.
    for (int sc = 0; sc < kHidKeyCount; ++sc) readings->keyDown[sc] = sc < count && keys[sc] != 0;

    // The global position, so the game also sees the pointer outside its window.
    int gx = 0, gy = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&gx, &gy);
    int originX = 0, originY = 0;
    GlobalPointerOrigin(GetWindow(), &originX, &originY);
    // Relative to the origin: a pointer at 500 with the origin at 200 reads 300. Left of or above
    // the origin the result is negative.
    readings->pointerX = gx - originX;
    readings->pointerY = gy - originY;
    readings->mouseButtons = ((buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((buttons & SDL_BUTTON_RMASK) ? 2 : 0) |
                             ((buttons & SDL_BUTTON_MMASK) ? 4 : 0) |
                             ((buttons & SDL_BUTTON_X1MASK) ? 8 : 0) |
                             ((buttons & SDL_BUTTON_X2MASK) ? 16 : 0);

    // Rebuilt on each call, so an unplugged controller drops out and the rest keep the order they
    // were opened in.
    readings->controllers.clear();
    for (SDL_GameController* c : Dev().controllers) readings->controllers.push_back(ReadController(c));
}

void ReadWindowSize(int* width, int* height) {
    SDL_GetWindowSize(GetWindow(), width, height);
}

void WarpPointer(int x, int y) {
    SDL_WarpMouseInWindow(GetWindow(), x, y);
}

int JoypadCount() {
    return static_cast<int>(Dev().pads.size());
}

// Indexes count from 0. The reading is reset first, so a bad index, or an axis, hat or button the
// pad lacks, leaves the default.
void ReadJoypad(int index, JoypadReading* reading) {
    *reading = JoypadReading{};
    if (index < 0 || index >= JoypadCount()) return;
    SDL_Joystick* j = Dev().pads[index];
    // The limits of 8 axes, 4 hats and 32 buttons keep the loops within the reading. SDL reports
    // errors as negative counts, and the loops then do not run.
    const int axes = std::min(SDL_JoystickNumAxes(j), 8);
    for (int a = 0; a < axes; ++a) reading->axes[a] = SDL_JoystickGetAxis(j, a);
    const int hats = std::min(SDL_JoystickNumHats(j), 4);
    for (int h = 0; h < hats; ++h) reading->hats[h] = SDL_JoystickGetHat(j, h);
    const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b) reading->buttons[b] = SDL_JoystickGetButton(j, b) != 0;
}

}  // namespace platform::detail
