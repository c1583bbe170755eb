// Keyboard, mouse and joypads as the frame loop samples them: the devices for the real game, the
// input script for headless runs and replays in the window.
#include "platform/input.h"

#include <cstring>

#include "platform/core/core_parts.h"
#include "platform/core/device_input.h"
#include "platform/core/joypad_state.h"
#include "platform/core/replay_recorder.h"
#include "platform/harness/input_script.h"
#include "platform/trace.h"

namespace platform {
namespace {

// Set by InputStart and cleared by InputShutdown. While it is false the readers report nothing
// held or -1, and neither the script nor the devices are asked.
bool started = false;

// A headless run counts as scripted even when no input script is named, so the readers below never
// turn to the devices there.
bool Scripted() {
    return detail::Headless() || !detail::Options().inputScript.empty();
}

}  // namespace

int ReadKeyboard(char table[256]) {
    if (table == nullptr) return -1;
    // Cleared before the check of started, so a caller that ignores the -1 sees no key held
    // instead of stale keys.
    std::memset(table, 0, 256);
    if (!started) return -1;
    if (Scripted()) {
        for (int i = 0; i < 256; ++i) table[i] = detail::Script().KeyDown(i) ? 1 : 0;
        return 0;
    }
    bool down[256];
    detail::DeviceKeys(down);
    for (int i = 0; i < 256; ++i) table[i] = down[i] ? 1 : 0;
    return 0;
}

int ReadMouseButtons() {
    if (!started) return 0;
    return Scripted() ? detail::Script().MouseButtons() : detail::DeviceMouseButtons();
}

int ReadPointer(int* x, int* y) {
    if (!started) return -1;
    int px = 0, py = 0;
    if (Scripted()) {
        px = detail::Script().X();
        py = detail::Script().Y();
    } else {
        detail::DevicePointer(&px, &py);
    }
    // Either pointer may be null; on -1 neither is written.
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

int SetPointer(int x, int y) {
    if (!started) return -1;
    trace::Event("set_mouse").Int("x", x).Int("y", y);
    // Recorded ahead of the branch, so scripted and device runs both pass the move on.
    detail::RecordPointerSet(x, y);
    if (Scripted()) {
        detail::Script().SetPointer(x, y);
        // A script replayed in the window goes on to move the real pointer as well.
        if (detail::Headless()) return 0;
    }
    detail::MoveDevicePointer(x, y);
    return 0;
}

int PadCount() {
    if (!started) return 0;
    return Scripted() ? detail::Script().PadCount() : detail::JoypadCount();
}

int ReadPad(int pad, PadState* state) {
    if (state == nullptr) return -1;
    std::memset(state, 0, sizeof *state);
    // A hat at 0 would point up, so centred has to be set explicitly, even for a pad refused
    // below.
    for (auto& p : state->pov) p = 0xFFFFFFFFu;
    if (pad < 1 || pad > PadCount()) return -1;
    if (Scripted()) {
        // The script supplies buttons only: axes stay 0 and hats centred.
        for (int b = 0; b < 32; ++b) state->buttons[b] = detail::Script().PadButtonDown(pad, b) ? 0x80 : 0;
        return 0;
    }
    detail::JoypadReading reading;
    // Pads count from 1 here but from 0 in the back end, so pad 1 reads joypad 0.
    detail::ReadJoypad(pad - 1, &reading);
    detail::FillPadState(reading, state);
    return 0;
}

namespace detail {

ScriptedInput& Script() {
    static ScriptedInput script;
    return script;
}

void InputStart() {
    started = true;
    DevicesStart();
}

void InputShutdown() {
    DevicesStop();
    started = false;
}

void InputSamplePass() {
    if (!started) return;
    if (Scripted()) {
        // A scripted run recorded (pelmark-headless --record): the script as the game reads it.
        if (!Recording()) return;
        bool keys[256];
        for (int i = 0; i < 256; ++i) keys[i] = Script().KeyDown(i);
        RecordPass(keys, Script().MouseButtons(), Script().X(), Script().Y());
        return;
    }
    // Sampled before recording, so the recorded pass holds this pass's readings.
    SampleDevices();
    if (Recording()) {
        bool keys[256];
        DeviceKeys(keys);
        int x = 0, y = 0;
        DevicePointer(&x, &y);
        RecordPass(keys, DeviceMouseButtons(), x, y);
    }
}

}  // namespace detail
}  // namespace platform
