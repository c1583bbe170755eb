// Joypads on the real device path, with SDL's virtual joysticks standing in for hardware.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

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
        // The real game's platform (not headless), on whatever video driver the test run names.
        platform::SetStartOptions({});
        // The offscreen window never has the focus, and SDL drops pad presses of unfocused programs.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(platform::Start(), 0) << platform::StartError();
    }
    void TearDown() override {
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        platform::Shutdown();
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
    EXPECT_EQ(state.pov[1], 0xFFFFFFFFu);
    ASSERT_EQ(platform::ReadPad(2, &state), 0);
    EXPECT_EQ(state.buttons[31], 0x80);
    EXPECT_EQ(state.buttons[3], 0);
    EXPECT_EQ(platform::ReadPad(5, &state), 0);
    EXPECT_EQ(platform::ReadPad(6, &state), -1);
    EXPECT_EQ(platform::ReadPad(0, &state), -1);
}

}  // namespace
