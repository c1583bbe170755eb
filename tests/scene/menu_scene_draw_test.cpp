// What the title draws: the scrolling tile grid, logo, button, credit and the closing iris.
#include <cmath>
#include <string>
#include <vector>

#include "menu_scene_fixture.h"
#include "scene/menu_iris.h"

namespace menu_test {
namespace {

// Traces the title's image draws and checks their order, position and scale, along with the scroll
// counter that moves the backdrop. The scene tests step the fixture's scene, read live state, then
// call Finish and index into the draws of a pass. The tile grid fills the first 256 entries, so
// the logo, button and credit are found at 256, 257 and 258. The iris geometry is tested without a
// scene, by calling its functions with chosen values.
class DrawTest : public MenuSceneTest {
protected:
    // The default trace selection leaves out draw_image, so it has to be asked for by name. With
    // nothing else traced, the events of a pass are its draws.
    void SetUp() override { StartPlatform({"draw_image"}); }
};

TEST_F(DrawTest, TileGridLogoButtonCreditInOrder) {
    // A step adds 1001 and moves the grid one pixel on both axes: 5005 becomes 6006, drawn at
    // offset 6. The update runs before the draw, so the pass shows the new value.
    BackScroll = 5005;
    Construct();
    Step({60, 200, 0});
    EXPECT_EQ(BackScroll, 6006);
    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 1u);
    const auto draws = OfOp(passes[0], "draw_image");
    ASSERT_EQ(draws.size(), 256u + 3);
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            // Tiles are drawn row by row, 170 apart, starting 1700 up and left of the scroll
            // offset. Here the first lies at 6 - 1700 = -1694 on both axes.
            const TraceEvent& tile = draws[j * 16 + i];
            ASSERT_EQ(tile.Get("file"), "pic/title_back.png");
            ASSERT_EQ(tile.Get("at"), "corner");
            ASSERT_EQ(tile.Get("x"), std::to_string(6 - 1700 + 170 * i)) << i << "," << j;
            ASSERT_EQ(tile.Get("y"), std::to_string(6 - 1700 + 170 * j)) << i << "," << j;
        }
    }
    const struct {
        const char* file;
        const char* x;
        const char* y;
    } rest[] = {{"pic/title_logo.png", "250", "120"},
                {"pic/title_button.png", "240", "440"},
                {"pic/title_credit.png", "240", "620"}};
    for (int k = 0; k < 3; ++k) {
        const TraceEvent& e = draws[256 + k];
        EXPECT_EQ(e.Get("file"), rest[k].file);
        EXPECT_EQ(e.Get("at"), "centre");
        EXPECT_EQ(e.Get("x"), rest[k].x);
        EXPECT_EQ(e.Get("y"), rest[k].y);
        EXPECT_EQ(e.Get("scale"), "1.0");
    }
}

TEST_F(DrawTest, PressedButtonIsDrawnGrown) {
    Construct();
    Step({240, 440, 1});
    Step({240, 440, 2});
    const auto passes = Finish();
    const auto first = OfOp(passes[0], "draw_image");
    const auto second = OfOp(passes[1], "draw_image");
    // The growth follows the pointer and shows from the first pass, while the pressed picture
    // appears only with count 2.
    EXPECT_EQ(first[257].Get("file"), "pic/title_button.png");
    EXPECT_EQ(first[257].Get("scale"), "1.05");
    EXPECT_EQ(second[257].Get("file"), "pic/title_button_mo.png");
    EXPECT_EQ(second[257].Get("scale"), "1.05");
}

TEST_F(DrawTest, IrisMaskShrinksWithTheFade) {
    Construct();
    // Sixteen idle updates finish the fade-in and leave FadeAlpha at -1, so the fade-out starts
    // from a known value.
    for (int i = 0; i < 16; ++i) Step({60, 200, 0});
    Step({240, 440, 1});
    // Counts 2 to 44 are 43 fade-out updates of 4 each: -1 + 172 = 171.
    for (int held = 2; held <= 44; ++held) Step({240, 440, held});
    ASSERT_EQ(scene->FadeAlpha, 171);
    const auto passes = Finish();
    const auto draws = OfOp(passes.back(), "draw_image");
    // The mask is the one extra draw and comes last, over the credit. Its scale here is about
    // 1.49.
    ASSERT_EQ(draws.size(), 256u + 4);
    const TraceEvent& mask = draws.back();
    EXPECT_EQ(mask.Get("file"), "pic/BC.png");
    EXPECT_EQ(mask.Get("x"), "240");
    EXPECT_EQ(mask.Get("y"), "320");
    EXPECT_NEAR(std::stod(mask.Get("scale")), 3 * std::cos(171 / 256.0 * 1.5707963267949), 1e-12);
}

TEST_F(DrawTest, ScrollRunsToItsWrapAndOn) {
    const struct {
        int before;
        int after;
    } cases[] = {{0, 1001}, {479479, 480480}, {480480, 481481}, {481481, 0}, {482482, 0}};
    Construct();
    for (const auto& c : cases) {
        // The counter is a global, so it can be set between steps of the same scene. 481481 is
        // still reached; the step after it goes to 0, as does one from a value further on.
        BackScroll = c.before;
        Step({60, 200, 0});
        EXPECT_EQ(BackScroll, c.after) << c.before;
    }
}

TEST_F(DrawTest, SecondVisitResumesTheScrollAndStartsTheRestAfresh) {
    BackScroll = 0;
    Construct();
    // Eight hovering passes, then counts 1 and 2 start the fade-out. Ten steps bring the scroll to
    // 10010, which the next construction must leave alone.
    for (int i = 0; i < 10; ++i) Step({240, 440, i == 9 ? 2 : i == 8 ? 1 : 0});
    ASSERT_TRUE(scene->FadingOut);
    scene.reset();
    Construct();
    EXPECT_EQ(BackScroll, 10010);
    EXPECT_EQ(scene->FadeAlpha, 255);
    EXPECT_TRUE(scene->FadingIn);
    EXPECT_FALSE(scene->FadingOut);
    EXPECT_FALSE(scene->ButtonPressed);
    Step({60, 200, 0});
    const auto passes = Finish();
    const auto tiles = OfOp(passes.back(), "draw_image");
    EXPECT_EQ(tiles[0].Get("x"), std::to_string(11 - 1700));
    EXPECT_EQ(tiles[0].Get("y"), std::to_string(11 - 1700));
}

// The iris geometry on its own.
TEST(TitleIris, BoxesAroundTheMaskWindow) {
    // Only the box edges facing the window move with c: the top ends at 321 - 960c, the bottom at
    // 320 + 960c, and the sides at 240 - 720c and 240 + 720c. For 31/32 the sides come to -457.5
    // and 937.5, cut to -457 and 937.
    const struct {
        double c;
        IrisShape expected;
    } cases[] = {
        // Fully open: every box lies off screen.
        {1.0, {{-480, -640, 960, -639}, {-480, 1280, 960, 1280}, {-480, -640, -480, 1280}, {960, -640, 960, 1280}, 3.0}},
        {0.5, {{-480, -640, 960, -159}, {-480, 1280, 960, 800}, {-480, -640, -120, 1280}, {960, -640, 600, 1280}, 1.5}},
        {0.25, {{-480, -640, 960, 81}, {-480, 1280, 960, 560}, {-480, -640, 60, 1280}, {960, -640, 420, 1280}, 0.75}},
        // Half pixels truncate toward zero on both sides of 0.
        {31.0 / 32, {{-480, -640, 960, -609}, {-480, 1280, 960, 1250}, {-480, -640, -457, 1280}, {960, -640, 937, 1280}, 93.0 / 32}},
        // Closed: top and bottom meet (the top reaches one row further), left and right meet.
        {0.0, {{-480, -640, 960, 321}, {-480, 1280, 960, 320}, {-480, -640, 240, 1280}, {960, -640, 240, 1280}, 0.0}},
    };
    for (const auto& c : cases) {
        const IrisShape got = IrisAt(c.c);
        // Both arrays list the boxes in the same order, so index k compares like with like.
        const IrisBox* g[] = {&got.top, &got.bottom, &got.left, &got.right};
        const IrisBox* e[] = {&c.expected.top, &c.expected.bottom, &c.expected.left, &c.expected.right};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(g[k]->x1, e[k]->x1) << "c=" << c.c << " box " << k;
            EXPECT_EQ(g[k]->y1, e[k]->y1) << "c=" << c.c << " box " << k;
            EXPECT_EQ(g[k]->x2, e[k]->x2) << "c=" << c.c << " box " << k;
            EXPECT_EQ(g[k]->y2, e[k]->y2) << "c=" << c.c << " box " << k;
        }
        EXPECT_DOUBLE_EQ(got.maskScale, c.expected.maskScale) << "c=" << c.c;
    }
}

TEST(TitleIris, OpeningFollowsTheFade) {
    const struct {
        int fadeAlpha;
        // The expected values follow cos(fadeAlpha / 256 * pi / 2). 128 is 45 degrees, and -1 is
        // where the fade-in comes to rest.
        double c;
    } cases[] = {{0, 1.0}, {128, std::sqrt(0.5)}, {256, 0.0}, {-1, std::cos(1.5707963267949 / 256)}};
    for (const auto& c : cases) EXPECT_NEAR(IrisOpening(c.fadeAlpha), c.c, 1e-12) << c.fadeAlpha;
    // The iris starts to show once the opening drops below a third.
    EXPECT_GT(IrisOpening(200), 1.0 / 3);
    // A third is crossed near 200.6: 200 gives about 0.337 and 202 about 0.325.
    EXPECT_LT(IrisOpening(202), 1.0 / 3);
}

}  // namespace
}  // namespace menu_test
