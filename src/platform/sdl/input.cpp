// Keyboard, mouse and joypads as the frame loop samples them; headless runs read the input script.
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/key_map.h"
#include "platform/core/letterbox.h"
#include "platform/core/pad_pointer.h"
#include "platform/harness/replay.h"
#include "platform/sdl/sdl_state.h"

namespace platform {
namespace {

// Samples keyboard, mouse, joypads and game controllers once per pass and answers the game's reads
// from that, or from the input script in headless runs and replays. SDL events open and close
// devices and handle the window's own keys; InputSamplePass then takes the pointer and buttons,
// lets the controllers add to them and writes the pass to the recorder if one is open. The Read
// functions use the stored pointer and buttons but ask SDL directly for keys and joypads.
// InputStart must come first, as until then reads report failure or nothing pressed.
struct InputState {
    bool started = false;
    bool enterHeldForFullscreen = false;  // Alt+Enter's Enter stays hidden until released
    int mouseButtons = 0;
    int pointerX = 0, pointerY = 0;
    std::vector<SDL_Joystick*> pads;  // pad n is pads[n - 1], in the order they were opened

    // Game controllers, turned into the mouse and keys above (the pads stay as they are too).
    std::vector<SDL_GameController*> controllers;
    detail::PadPointer padPointer{detail::kGameWidth, detail::kGameHeight};
    bool padOwnsPointer = false;  // until the mouse moves again
    int warpX = -1, warpY = -1;   // where the system pointer was last put, window pixels
    bool padEscape = false, padEnter = false, padS = false;
};

InputState& In() {
    static InputState state;
    return state;
}

// The session being recorded (pelmark --record): what the samplers read, pass by pass.
struct Recorder {
    // Null means no recording is running; Write then does nothing, so callers need not check.
    std::FILE* file = nullptr;
    std::string path;
    detail::ReplayWriter writer;
    long passes = 0;
    bool failed = false;

    void Write(const std::string& text) {
        if (file == nullptr || text.empty()) return;
        // A short write marks the whole recording as failed, and the mark stays until
        // RecorderClose reports it.
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
    }
};

Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

// Headless runs and replays in the window read the script instead of the devices.
bool Scripted() {
    return detail::Headless() || !detail::Options().inputScript.empty();
}

// The keyboard as the game may see it: the window's own keys are left out.
void FillKeyTable(bool table[256]) {
    std::fill(table, table + 256, false);
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc) {
        if (!keys[sc]) continue;
        if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) continue;
        // Without this the Enter of Alt+Enter would reach the game as well as switching the screen
        // mode.
        if (sc == SDL_SCANCODE_RETURN && In().enterHeldForFullscreen) continue;
        // A code of 0 means the key has no counterpart in the table and is skipped.
        if (const int code = detail::DirectInputCode(sc)) table[code] = true;
    }
    // Added to the real keys, not put in their place, so a released pad button does not lift a key
    // held on the keyboard.
    table[key::kEscape] = table[key::kEscape] || In().padEscape;
    table[key::kEnter] = table[key::kEnter] || In().padEnter;
    table[key::kS] = table[key::kS] || In().padS;
}

void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : In().controllers) {
        // Compares instance ids, since device indexes shift as devices come and go. The same
        // device can be offered twice, by InputStart and by SDL's added event, and must be opened
        // once.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    }
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) In().controllers.push_back(c);
}

void CloseController(SDL_JoystickID id) {
    auto& list = In().controllers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            list.erase(it);
            return;
        }
    }
}

detail::PadControls ReadController(SDL_GameController* c) {
    detail::PadControls p;
    // Full deflection gives 1.0 to the right or down; the other way SDL reaches -32768, a hair
    // beyond -1.0.
    p.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0;
    p.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0;
    p.left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    p.right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    p.up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    p.down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    p.a = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    p.b = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B);
    p.start = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START);
    p.y = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y);
    return p;
}

// The controllers' share of this pass: they may move the pointer, press the left button and keys.
void SampleControllers(InputState& in, SDL_Window* window, int ww, int wh) {
    detail::PadControls pc;
    // All controllers act as one: their readings are merged, and with none connected pc keeps its
    // defaults.
    for (SDL_GameController* c : in.controllers) pc = detail::Merge(pc, ReadController(c));
    // While the mouse is in charge the pad's pointer trails it, so a stick takes over from where
    // the mouse is instead of jumping.
    if (!in.padOwnsPointer) in.padPointer.Follow(in.pointerX, in.pointerY);
    if (in.padPointer.Step(pc)) {
        in.padOwnsPointer = true;
        // The system pointer goes along, so the player sees where the game aims.
        detail::GameToWindow(in.padPointer.X(), in.padPointer.Y(), detail::ScreenWidth(),
                             detail::ScreenHeight(), ww, wh, &in.warpX, &in.warpY);
        SDL_WarpMouseInWindow(window, in.warpX, in.warpY);
    }
    if (in.padOwnsPointer) {
        // Overrides the mouse position read earlier in this pass, so this must run after it and
        // before the pass is recorded.
        in.pointerX = in.padPointer.X();
        in.pointerY = in.padPointer.Y();
    }
    // Added to the mouse's buttons, which InputSamplePass sets afresh each pass, so letting go of
    // A lets go of the click.
    if (pc.a) in.mouseButtons |= 1;
    in.padEscape = pc.b;
    in.padEnter = pc.start;
    in.padS = pc.y;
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
    // Brings SDL's range to -1000 to 1000: 16384 gives 500, and -32768 gives -1000.
    return std::clamp(static_cast<int>(v) * 1000 / 32767, -1000, 1000);
}

// The direction in hundredths of a degree, clockwise from up, as DirectInput reports it.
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
    // Cleared before the other checks, so a failed read leaves every key up and not the caller's
    // old values.
    std::memset(table, 0, 256);
    if (!In().started) return -1;
    if (Scripted()) {
        for (int i = 0; i < 256; ++i) table[i] = detail::Script().KeyDown(i) ? 1 : 0;
        return 0;
    }
    bool down[256];
    FillKeyTable(down);
    for (int i = 0; i < 256; ++i) table[i] = down[i] ? 1 : 0;
    return 0;
}

int ReadMouseButtons() {
    if (!In().started) return 0;
    return Scripted() ? detail::Script().MouseButtons() : In().mouseButtons;
}

int ReadPointer(int* x, int* y) {
    if (!In().started) return -1;
    const int px = Scripted() ? detail::Script().X() : In().pointerX;
    const int py = Scripted() ? detail::Script().Y() : In().pointerY;
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

// Puts the pointer at a game position. Outside scripted runs only the system pointer moves here;
// ReadPointer returns the old place until the next InputSamplePass.
int SetPointer(int x, int y) {
    if (!In().started) return -1;
    trace::Event("set_mouse").Int("x", x).Int("y", y);
    if (Scripted()) {
        detail::Script().SetPointer(x, y);
        // A headless run has no system pointer to move; a replay in the window goes on so the
        // visible pointer follows the script.
        if (detail::Headless()) return 0;
    }
    Rec().writer.PointerSet(x, y);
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
    return Scripted() ? detail::Script().PadCount() : static_cast<int>(In().pads.size());
}

// Pads count from 1. A bad number returns -1 and leaves the state at rest: zeros, with the hats
// centred.
int ReadPad(int pad, PadState* state) {
    if (state == nullptr) return -1;
    std::memset(state, 0, sizeof *state);
    for (auto& p : state->pov) p = 0xFFFFFFFFu;
    if (pad < 1 || pad > PadCount()) return -1;
    if (Scripted()) {
        // A script supplies buttons only, so axes stay at 0 and hats centred. 0x80 marks a pressed
        // button, as in DirectInput.
        for (int b = 0; b < 32; ++b) state->buttons[b] = detail::Script().PadButtonDown(pad, b) ? 0x80 : 0;
        return 0;
    }
    SDL_Joystick* j = In().pads[pad - 1];
    std::int32_t* axes[6] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
    const int axisCount = SDL_JoystickNumAxes(j);
    // The first six axes fill the named fields in this order, the next two the sliders; further
    // axes are ignored, and missing ones stay 0.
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
            // Key repeat would switch the screen mode back and forth while the key is held.
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                ToggleFullscreen();
            } else if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
                if (!detail::Headless()) SaveScreenshotNow();
            } else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                in.enterHeldForFullscreen = true;
                ToggleFullscreen();
            }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) in.enterHeldForFullscreen = false;
            break;
        case SDL_JOYDEVICEADDED:
            // For an added device SDL puts the device index in which, for a removed one the
            // instance id; hence the different parameters of OpenPad and ClosePad.
            if (!detail::Headless()) OpenPad(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (!detail::Headless()) ClosePad(e.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!detail::Headless()) OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (!detail::Headless()) CloseController(e.cdevice.which);
            break;
        case SDL_MOUSEMOTION:
            // A move of the player's own (not the one the controller made) gives the mouse the pointer back.
            if (e.motion.x != in.warpX || e.motion.y != in.warpY) in.padOwnsPointer = false;
            break;
        default:
            break;
    }
}

// Runs once per pass. The order matters: mouse first, then the controllers that may override it,
// then the recorder, which must see the final values.
void InputSamplePass() {
    InputState& in = In();
    if (!in.started || Scripted()) return;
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
    // One bit per button: left 1, right 2, middle 4 and the side buttons 8 and 16, so right and
    // middle together read 6.
    in.mouseButtons = ((buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((buttons & SDL_BUTTON_RMASK) ? 2 : 0) |
                      ((buttons & SDL_BUTTON_MMASK) ? 4 : 0) | ((buttons & SDL_BUTTON_X1MASK) ? 8 : 0) |
                      ((buttons & SDL_BUTTON_X2MASK) ? 16 : 0);
    SampleControllers(in, window, ww, wh);

    Recorder& rec = Rec();
    if (rec.file != nullptr) {
        bool keys[256];
        FillKeyTable(keys);
        rec.Write(
            rec.writer.Pass(static_cast<int>(rec.passes), keys, in.mouseButtons, in.pointerX, in.pointerY));
        // Passes are numbered from 0; the count goes up after the write, so the flush follows
        // passes 59, 119 and so on.
        if (++rec.passes % 60 == 0) std::fflush(rec.file);  // a crash loses a second at most
    }
}

bool RecorderOpen(const std::string& path, std::string* error) {
    Recorder& rec = Rec();
    // An earlier recording is finished first, before its state is replaced. An empty path then
    // just leaves recording off and counts as success.
    RecorderClose();
    rec = Recorder{};
    if (path.empty()) return true;
    rec.file = std::fopen(path.c_str(), "wb");
    if (rec.file == nullptr) {
        *error = "cannot write the replay file " + path;
        return false;
    }
    rec.path = path;
    return true;
}

void RecorderBegin(unsigned seed) {
    Recorder& rec = Rec();
    rec.Write(rec.writer.Begin(seed));
}

bool RecorderClose() {
    Recorder& rec = Rec();
    if (rec.file == nullptr) return true;
    // The closing text carries the number of passes written, so it has to go out before the file
    // is closed.
    rec.Write(rec.writer.End(rec.passes));
    const bool ok = !rec.failed && std::fclose(rec.file) == 0;
    if (!ok)
        std::fprintf(stderr, "pelmark: writing the replay %s failed; it is incomplete\n", rec.path.c_str());
    rec = Recorder{};
    return ok;
}

// Drops the recording and deletes its file. The path is still needed after closing, so the state
// is reset last.
void RecorderDiscard() {
    Recorder& rec = Rec();
    if (rec.file == nullptr) return;
    std::fclose(rec.file);
    std::remove(rec.path.c_str());
    rec = Recorder{};
}

// Starts from a blank state. The reset forgets open devices without closing them, so a restart
// needs InputShutdown first.
void InputStart() {
    InputState& in = In();
    in = InputState{};
    in.started = true;
    if (!detail::Headless() && SDL_WasInit(SDL_INIT_JOYSTICK)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
    }
    if (!detail::Headless() && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // SDL lists controllers among the joysticks, so one device can be open both as a pad and
        // as a controller.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    }
}

// Closes the devices while SDL's joystick support is still running; the reset also clears started,
// so later reads report no input.
void InputShutdown() {
    InputState& in = In();
    for (SDL_Joystick* j : in.pads) SDL_JoystickClose(j);
    for (SDL_GameController* c : in.controllers) SDL_GameControllerClose(c);
    in = InputState{};
}

}  // namespace detail
}  // namespace platform
