// Joypads on the real device path, with SDL's virtual joysticks standing in for hardware.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "main/frame_loop.h"
#include "platform/harness/start_options.h"
#include "platform/platform.h"

namespace {

class VirtualPads : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // The real platform loads the GL driver and SDL unloads it again at shutdown; what the
        // driver leaks can then not be named for the suppressions in tests/lsan.supp. Kept loaded.
        for (const char* lib :
             {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(lib, RTLD_NOW | RTLD_NODELETE);
        }
#endif
        // The offscreen window never has the focus, and SDL drops pad presses of unfocused programs.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The real game's platform, started as the game starts it, on whatever video driver the test
        // run names: only a platform that is not headless reads the devices, so not the pass driver's.
        ASSERT_TRUE(StartPlatform(platform::StartOptions{})) << platform::StartError();
    }
    void TearDown() override {
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        platform::Shutdown();
        platform::SetStartOptions({});
    }
    SDL_Joystick* Attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 40, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        opened.push_back(j);
        return j;
    }
    std::vector<SDL_Joystick*> opened;
};

TEST_F(VirtualPads, PadsAreNumberedInTheOrderTheyCameAndAnswerTheirButtons) {
    // The test is skipped, not failed, where SDL's joystick part did not start.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) GTEST_SKIP() << "no joystick support here";
    EXPECT_EQ(platform::PadCount(), 0);
    platform::PadState state;
    EXPECT_EQ(platform::ReadPad(1, &state), -1) << "no pad 1 yet";

    std::vector<SDL_Joystick*> pads;
    for (int i = 0; i < 5; ++i) pads.push_back(Attach());
    SDL_JoystickSetVirtualButton(pads[0], 3, 1);
    SDL_JoystickSetVirtualButton(pads[1], 31, 1);
    SDL_JoystickSetVirtualButton(pads[1], 35, 1);  // beyond the 32 a pad reports
    SDL_JoystickSetVirtualAxis(pads[0], 0, 32767);
    SDL_JoystickSetVirtualHat(pads[0], 0, SDL_HAT_RIGHT);
    ASSERT_EQ(platform::PumpMessages(), 0);

    EXPECT_EQ(platform::PadCount(), 5);
    ASSERT_EQ(platform::ReadPad(1, &state), 0);
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.x, 1000);
    EXPECT_EQ(state.pov[0], 9000u);
    // The virtual pad has a single hat, so the second one reads as centred.
    EXPECT_EQ(state.pov[1], 0xFFFFFFFFu);
    ASSERT_EQ(platform::ReadPad(2, &state), 0);
    EXPECT_EQ(state.buttons[31], 0x80);
    // Button 35 was pressed on this pad as well. It must be dropped, not wrapped round to 35 - 32
    // = 3.
    EXPECT_EQ(state.buttons[3], 0);
    EXPECT_EQ(platform::ReadPad(5, &state), 0);
    // Pads are numbered from 1, so with five attached both 6 and 0 are refused.
    EXPECT_EQ(platform::ReadPad(6, &state), -1);
    EXPECT_EQ(platform::ReadPad(0, &state), -1);
}

// The virtual pad's own button or axis that the controller mapping gives to `button`/`axis`.
int ButtonIndex(SDL_Joystick* j, SDL_GameControllerButton button) {
    // SDL finds a controller by instance id only once it has been opened, so the platform must
    // have picked it up in a PumpMessages call first. Otherwise the empty binding below leads to
    // -1.
    SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(j));
    const SDL_GameControllerButtonBind bind =
        c ? SDL_GameControllerGetBindForButton(c, button) : SDL_GameControllerButtonBind{};
    return bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON ? bind.value.button : -1;
}
int AxisIndex(SDL_Joystick* j, SDL_GameControllerAxis axis) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(j));
    const SDL_GameControllerButtonBind bind =
        c ? SDL_GameControllerGetBindForAxis(c, axis) : SDL_GameControllerButtonBind{};
    // An axis that the mapping ties to something else, or to nothing, also gives -1.
    return bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS ? bind.value.axis : -1;
}

// What the game can read in one frame: pointer, mouse button bits and three keys.
struct Seen {
    int x, y, buttons;
    bool escape, enter, s;
};
// Plays one frame: pumps once, then reads pointer, mouse and keyboard. A held stick or d-pad moves
// the pointer on every call, so an extra call changes the distances the test expects.
Seen Pass() {
    EXPECT_EQ(platform::PumpMessages(), 0);
    Seen seen{};
    EXPECT_EQ(platform::ReadPointer(&seen.x, &seen.y), 0);
    seen.buttons = platform::ReadMouseButtons();
    char keys[256];
    EXPECT_EQ(platform::ReadKeyboard(keys), 0);
    seen.escape = keys[platform::key::kEscape] != 0;
    seen.enter = keys[platform::key::kEnter] != 0;
    seen.s = keys[platform::key::kS] != 0;
    return seen;
}

TEST_F(VirtualPads, AControllerIsTheMouseAndTheKeysTheGameReads) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game controller support here";
    SDL_Joystick* pad = Attach();
    ASSERT_EQ(platform::PumpMessages(), 0);  // the controller arrives
    const int stickX = AxisIndex(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const int stickY = AxisIndex(pad, SDL_CONTROLLER_AXIS_LEFTY);
    const int a = ButtonIndex(pad, SDL_CONTROLLER_BUTTON_A);
    const int b = ButtonIndex(pad, SDL_CONTROLLER_BUTTON_B);
    const int start = ButtonIndex(pad, SDL_CONTROLLER_BUTTON_START);
    const int y = ButtonIndex(pad, SDL_CONTROLLER_BUTTON_Y);
    const int dpadLeft = ButtonIndex(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // The indexes go straight into SDL calls below, so a missing one ends the test here.
    ASSERT_TRUE(stickX >= 0 && stickY >= 0 && a >= 0 && b >= 0 && start >= 0 && y >= 0 && dpadLeft >= 0)
        << "the virtual pad has no controller mapping";

    const Seen rest = Pass();
    EXPECT_EQ(rest.buttons, 0);
    EXPECT_FALSE(rest.escape || rest.enter || rest.s);

    // Full tilt down-right, held: the pointer glides 12 pixels a frame along each axis' share.
    SDL_JoystickSetVirtualAxis(pad, stickX, 32767);
    const Seen first = Pass();
    const Seen second = Pass();
    // Where the pointer starts is not fixed by the test, so only differences between passes are
    // compared exactly.
    EXPECT_GE(first.x, 0);
    EXPECT_EQ(second.x - first.x, 12);
    EXPECT_EQ(second.y, first.y);
    // The X axis is centred before Y is tilted, so the next pass must move down only.
    SDL_JoystickSetVirtualAxis(pad, stickX, 0);
    SDL_JoystickSetVirtualAxis(pad, stickY, 32767);
    const Seen down = Pass();
    EXPECT_EQ(down.x, second.x);
    EXPECT_EQ(down.y - second.y, 12);
    SDL_JoystickSetVirtualAxis(pad, stickY, 0);
    SDL_JoystickSetVirtualButton(pad, dpadLeft, 1);
    const Seen left = Pass();
    // The d-pad is slower than a full tilt: 3 pixels a frame against 12.
    EXPECT_EQ(down.x - left.x, 3);
    SDL_JoystickSetVirtualButton(pad, dpadLeft, 0);

    // A is the left mouse button, B is Escape, Start is Enter and Y is the S key.
    const struct {
        int button;
        int mouse;
        bool escape, enter, s;
    } presses[] = {{a, 1, false, false, false},
                   {b, 0, true, false, false},
                   {start, 0, false, true, false},
                   {y, 0, false, false, true}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.button);
        SDL_JoystickSetVirtualButton(pad, p.button, 1);
        const Seen down = Pass();
        EXPECT_EQ(down.buttons, p.mouse);
        EXPECT_EQ(down.escape, p.escape);
        EXPECT_EQ(down.enter, p.enter);
        EXPECT_EQ(down.s, p.s);
        // Released before the next row, so that each row sees the effect of its own button alone.
        SDL_JoystickSetVirtualButton(pad, p.button, 0);
        const Seen up = Pass();
        EXPECT_EQ(up.buttons, 0);
        EXPECT_FALSE(up.escape || up.enter || up.s);
        EXPECT_EQ(up.x, left.x);  // buttons leave the pointer where it is
        EXPECT_EQ(up.y, left.y);
    }

    // Unplugged with A held: the button goes up with it.
    SDL_JoystickSetVirtualButton(pad, a, 1);
    EXPECT_EQ(Pass().buttons, 1);
    for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
    // Emptied so that TearDown does not close the same joysticks a second time.
    opened.clear();
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
        if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }
    // The pump inside Pass is what lets the platform notice that the controller is gone.
    EXPECT_EQ(Pass().buttons, 0);
}

}  // namespace
