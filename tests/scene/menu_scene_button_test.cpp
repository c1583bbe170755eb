// The start button: hit circle, the pressed look and the one frame that starts a game.
#include <ostream>
#include <string>
#include <vector>

#include "menu_scene_fixture.h"

namespace menu_test {
namespace {

// The cases replay short lists of pointer passes on a new title scene and compare the button
// flags, scale and live ripple count with what the table expects. On keeps the pointer at the
// button's centre and Off well outside it, so that only the held count varies. Scene state is read
// first, because Finish destroys the scene before it returns the trace in which the spread sounds
// are counted.
constexpr Pointer On(int held) { return {240, 440, held}; }
constexpr Pointer Off(int held) { return {100, 100, held}; }

struct ButtonCase {
    const char* name;
    std::vector<Pointer> passes;
    bool pressed;
    bool fadingOut;
    int spreadPlays;
    double scale;
    int ripples;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

int ActiveRipples() {
    int n = 0;
    for (const Ripple& r : Ripples) n += r.active;
    return n;
}

class ButtonTest : public MenuSceneTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, PressedLookStartAndRipples) {
    const ButtonCase& c = GetParam();
    Construct();
    for (const Pointer& p : c.passes) Step(p);
    EXPECT_EQ(scene->ButtonPressed, c.pressed);
    EXPECT_EQ(scene->FadingOut, c.fadingOut);
    EXPECT_DOUBLE_EQ(scene->ButtonScale, c.scale);
    EXPECT_EQ(ActiveRipples(), c.ripples);
    // The longest case has five passes, far short of the 65 updates a fade-out takes.
    EXPECT_TRUE(changer.requests.empty());

    const auto passes = Finish();
    int spread = 0;
    for (const PassEvents& pass : passes) spread += PlaysOf(pass, "sound/spread.ogg");
    EXPECT_EQ(spread, c.spreadPlays);
}

// The hit test is a circle of radius 100 with its edge excluded: (300, 520) is 60 right and 80
// down, exactly 100 away, so it misses. Cases that begin with count 1 off the button expect one
// ripple from that press.
const ButtonCase kButtonCases[] = {
    {"OneFramePressStartsNothing", {On(1), On(0)}, false, false, 0, 1.05, 0},
    {"SecondFrameOfPressStarts", {On(1), On(2)}, true, true, 1, 1.05, 0},
    {"LongHoldStartsOnce", {On(1), On(2), On(3), On(4), On(5)}, true, true, 1, 1.05, 0},
    {"ArrivingAtCountTwoStarts", {Off(1), On(2)}, true, true, 1, 1.05, 1},
    {"SlidingOnAtCountThreeOnlyLooksPressed", {Off(1), Off(2), On(3), On(4)}, true, false, 0, 1.05, 1},
    {"PressedLookStaysAfterRelease", {Off(1), Off(2), On(3), On(0), On(0)}, true, false, 0, 1.05, 1},
    {"PressedLookGoesWhenPointerLeaves", {Off(1), Off(2), On(3), On(0), Off(0)}, false, false, 0, 1.0, 1},
    {"Exactly100RightIsOff", {{340, 440, 1}, {340, 440, 2}}, false, false, 0, 1.0, 1},
    {"Exactly100LeftIsOff", {{140, 440, 1}, {140, 440, 2}}, false, false, 0, 1.0, 1},
    {"Exactly100DiagonalIsOff", {{300, 520, 1}, {300, 520, 2}}, false, false, 0, 1.0, 1},
    {"Just99AboveIsOn", {{240, 341, 1}, {240, 341, 2}}, true, true, 1, 1.05, 0},
    {"HoverWithoutPressOnlyGrows", {On(0), On(0)}, false, false, 0, 1.05, 0},
};

INSTANTIATE_TEST_SUITE_P(Title, ButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace menu_test
