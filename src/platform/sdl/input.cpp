// Keyboard, mouse and joypads as the frame loop samples them; headless runs read the input script.
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/key_map.h"
#include "platform/letterbox.h"
#include "platform/sdl/sdl_state.h"

namespace platform {
namespace {

struct InputState {
    bool started = false;
    bool enterHeldForFullscreen = false;  // Alt+Enter's Enter stays hidden until released
    int mouseButtons = 0;
    int pointerX = 0, pointerY = 0;
    std::vector<SDL_Joystick*> pads;  // pad n is pads[n - 1], in the order they were opened
};

InputState& In() {
    static InputState state;
    return state;
}

bool Headless() {
    return detail::Headless();
}

void OpenPad(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_Joystick* j : In().pads) {
        if (SDL_JoystickInstanceID(j) == id) return;
    }
    if (SDL_Joystick* j = SDL_JoystickOpen(deviceIndex)) In().pads.push_back(j);
}

void ClosePad(SDL_JoystickID id) {
    auto& pads = In().pads;
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (SDL_JoystickInstanceID(*it) == id) {
            SDL_JoystickClose(*it);
            pads.erase(it);
            return;
        }
    }
}

std::int32_t ScaleAxis(Sint16 v) {
    return std::clamp(static_cast<int>(v) * 1000 / 32767, -1000, 1000);
}

std::uint32_t HatToPov(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return 0xFFFFFFFFu;  // centred
    }
}

}  // namespace

int ReadKeyboard(char table[256]) {
    if (table == nullptr) return -1;
    std::memset(table, 0, 256);
    if (!In().started) return -1;
    if (Headless()) {
        for (int i = 0; i < 256; ++i) table[i] = detail::Script().KeyDown(i) ? 1 : 0;
        return 0;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc) {
        if (!keys[sc]) continue;
        // The fullscreen keys belong to the window, not to the game.
        if (sc == SDL_SCANCODE_F11) continue;
        if (sc == SDL_SCANCODE_RETURN && In().enterHeldForFullscreen) continue;
        if (const int code = detail::DirectInputCode(sc)) table[code] = 1;
    }
    return 0;
}

int ReadMouseButtons() {
    if (!In().started) return 0;
    return Headless() ? detail::Script().MouseButtons() : In().mouseButtons;
}

int ReadPointer(int* x, int* y) {
    if (!In().started) return -1;
    const int px = Headless() ? detail::Script().X() : In().pointerX;
    const int py = Headless() ? detail::Script().Y() : In().pointerY;
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

int SetPointer(int x, int y) {
    if (!In().started) return -1;
    trace::Event("set_mouse").Int("x", x).Int("y", y);
    if (Headless()) {
        detail::Script().SetPointer(x, y);
        return 0;
    }
    SDL_Window* window = detail::GetWindow();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    int wx = 0, wy = 0;
    detail::GameToWindow(x, y, detail::ScreenWidth(), detail::ScreenHeight(), ww, wh, &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
    return 0;
}

int PadCount() {
    if (!In().started) return 0;
    return Headless() ? detail::Script().PadCount() : static_cast<int>(In().pads.size());
}

int ReadPad(int pad, PadState* state) {
    if (state == nullptr) return -1;
    std::memset(state, 0, sizeof *state);
    for (auto& p : state->pov) p = 0xFFFFFFFFu;
    if (pad < 1 || pad > PadCount()) return -1;
    if (Headless()) {
        for (int b = 0; b < 32; ++b) state->buttons[b] = detail::Script().PadButtonDown(pad, b) ? 0x80 : 0;
        return 0;
    }
    SDL_Joystick* j = In().pads[pad - 1];
    std::int32_t* axes[6] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
    const int axisCount = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 6 && a < axisCount; ++a) *axes[a] = ScaleAxis(SDL_JoystickGetAxis(j, a));
    for (int a = 6; a < 8 && a < axisCount; ++a) state->slider[a - 6] = ScaleAxis(SDL_JoystickGetAxis(j, a));
    const int hats = SDL_JoystickNumHats(j);
    for (int h = 0; h < 4 && h < hats; ++h) state->pov[h] = HatToPov(SDL_JoystickGetHat(j, h));
    const int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < 32 && b < buttons; ++b) state->buttons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
    return 0;
}

namespace detail {

ScriptedInput& Script() {
    static ScriptedInput script;
    return script;
}

void InputHandleEvent(const SDL_Event& e) {
    InputState& in = In();
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                ToggleFullscreen();
            } else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                in.enterHeldForFullscreen = true;
                ToggleFullscreen();
            }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) in.enterHeldForFullscreen = false;
            break;
        case SDL_JOYDEVICEADDED:
            if (!Headless()) OpenPad(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (!Headless()) ClosePad(e.jdevice.which);
            break;
        default:
            break;
    }
}

void InputSamplePass() {
    InputState& in = In();
    if (!in.started || Headless()) return;
    // The global position, so the game also sees the pointer outside its window.
    int gx = 0, gy = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&gx, &gy);
    int winX = 0, winY = 0, ww = 0, wh = 0;
    SDL_Window* window = GetWindow();
#ifndef __EMSCRIPTEN__
    SDL_GetWindowPosition(window, &winX, &winY);
#endif  // a page only learns the pointer over its canvas, already relative to it
    SDL_GetWindowSize(window, &ww, &wh);
    WindowToGame(gx - winX, gy - winY, ScreenWidth(), ScreenHeight(), ww, wh, &in.pointerX, &in.pointerY);
    in.mouseButtons = ((buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((buttons & SDL_BUTTON_RMASK) ? 2 : 0) |
                      ((buttons & SDL_BUTTON_MMASK) ? 4 : 0) | ((buttons & SDL_BUTTON_X1MASK) ? 8 : 0) |
                      ((buttons & SDL_BUTTON_X2MASK) ? 16 : 0);
}

void InputStart() {
    InputState& in = In();
    in = InputState{};
    in.started = true;
    if (!Headless() && SDL_WasInit(SDL_INIT_JOYSTICK)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
    }
}

void InputShutdown() {
    InputState& in = In();
    for (SDL_Joystick* j : in.pads) SDL_JoystickClose(j);
    in = InputState{};
}

}  // namespace detail
}  // namespace platform
