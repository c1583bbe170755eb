// A drop's construction, its answer to changes of its number, and the numbers behind its drawing.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "field_fixture.h"
#include "object/sprash.h"
#include "platform/graphics.h"

namespace {

using DropTest = FieldTest;

TEST(DropRadius, OnlyTheNumberOneGetsThirtyTwo) {
    const struct {
        double number;
        int radius;
    } cases[] = {{1, 32}, {2, 31}, {3, 31}, {4, 31}, {5, 31}};
    for (const auto& c : cases) EXPECT_EQ(DropRadius(c.number), c.radius) << c.number;
}

// Each drop picks its own number in the constructor, so a test cannot ask for a given one; the set
// requires all five to turn up within 300 drops.
TEST_F(DropTest, StartsWithANumberFromOneToFiveAndTheMatchingRadius) {
    const int fonts[2] = {21, 22};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        CEnemy drop(100, 16, 1, frames, sounds, fonts);
        ASSERT_GE(drop.value, 1.0);
        ASSERT_LE(drop.value, 5.0);
        ASSERT_EQ(drop.subValue, drop.value);
        ASSERT_EQ(drop.radius, drop.value == 1 ? 32 : 31);
        seen.insert(static_cast<int>(drop.value));
    }
    EXPECT_EQ(seen.size(), 5u);
}

// The caller's list runs combo 101 to 110, babble 111, spread 112. The drop moves babble to the
// front, so a combo count of n from 1 to 10 finds its chime at sounds[n].
TEST_F(DropTest, KeepsBabbleFirstAndSpreadLastAndCopiesItsHandles) {
    const int fonts[2] = {21, 22};
    for (int i = 0; i < 25; ++i) frames[i] = 500 + i;
    CEnemy drop(100, 16, 1, frames, sounds, fonts);
    EXPECT_EQ(drop.sounds[0], kBabble);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(drop.sounds[i], 100 + i);
    EXPECT_EQ(drop.sounds[11], kSpread);
    EXPECT_EQ(drop.frames[0], 500);
    EXPECT_EQ(drop.frames[24], 524);
    EXPECT_EQ(drop.numberFont, 21);
    EXPECT_EQ(drop.comboFont, 22);
    EXPECT_EQ(drop.x, 100.0);
    EXPECT_EQ(drop.y, 16.0);
    EXPECT_EQ(drop.vx, 0.0);
    EXPECT_EQ(drop.vy, 0.7);
    EXPECT_EQ(drop.color, 1);
    drop.value = 1;  // leaves quietly
}

// Each step changes the number (one or more times), then the drop updates once.
struct Step {
    std::vector<double> changes;
    int sound;  // -1: nothing plays
    int combo;
};

TEST_F(DropTest, AnswersRisesWithComboChimesAndFallsWithBabble) {
    const int fonts[2] = {-1, -1};
    CEnemy drop(100, 16, 0, frames, sounds, fonts);
    // Setting both fields leaves no pending change, since Update looks for a difference between
    // value and subValue; the constructor's own number is overwritten.
    drop.value = drop.subValue = 3;
    const Step steps[] = {
        {{+2}, kCombo1, 1},      // 3 -> 5: combo_01, "1+"
        {{+3}, kCombo1 + 1, 2},  // 5 -> 8: combo_02, "2+"
        {{-2}, kBabble, 0},      // 8 -> 6: babble, the count resets
        {{+3, -3}, -1, 0},       // a rise cancelled before the update: nothing
        {{}, -1, 0},             // no change: nothing
    };
    for (const Step& s : steps) {
        PlayedSounds().clear();
        // All changes land before the single Update, so the drop sees only their sum: from 6, +3
        // and -3 give 6 again and nothing plays.
        for (double d : s.changes) drop.value += d;
        drop.Update();
        if (s.sound < 0) {
            EXPECT_TRUE(PlayedSounds().empty()) << drop.value;
        } else {
            EXPECT_EQ(PlayedSounds(), std::vector<int>{s.sound}) << drop.value;
        }
        EXPECT_EQ(drop.comboCount, s.combo) << drop.value;
        EXPECT_EQ(drop.subValue, drop.value);
    }
}

// Rises one to ten play 101 to 110, the eleventh reaches sounds[11], which is spread, and from the
// twelfth on 110 comes back. The sound is limited in this way, while comboCount goes on to 14.
TEST_F(DropTest, EleventhRiseInARowPlaysSpreadAndLaterOnesRepeatTheLastChime) {
    const int fonts[2] = {-1, -1};
    CEnemy drop(100, 16, 0, frames, sounds, fonts);
    drop.value = drop.subValue = 1;
    for (int rise = 1; rise <= 14; ++rise) {
        drop.value += 1;
        drop.Update();
    }
    const std::vector<int> expected = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                       kSpread, 110, 110, 110};
    EXPECT_EQ(PlayedSounds(), expected);
    EXPECT_EQ(drop.comboCount, 14);  // the "%d+" text keeps the true count
}

// The inner block ends the drop's life so that the destructor's sound can be checked. Update at
// zero neither plays babble nor resets the count of 2; spread comes only when the drop is
// destroyed.
TEST_F(DropTest, FallToZeroStaysQuietUntilTheDropGoesThenPlaysSpreadOnce) {
    const int fonts[2] = {-1, -1};
    {
        CEnemy drop(100, 16, 0, frames, sounds, fonts);
        drop.value = drop.subValue = 4;
        drop.comboCount = 2;
        drop.value = 0;
        drop.Update();
        EXPECT_TRUE(PlayedSounds().empty());
        EXPECT_EQ(drop.comboCount, 2);
    }
    EXPECT_EQ(PlayedSounds(), std::vector<int>{kSpread});
}

TEST_F(DropTest, GoingWithAPositiveNumberIsSilent) {
    const int fonts[2] = {-1, -1};
    { CEnemy drop(100, 16, 0, frames, sounds, fonts); }
    EXPECT_TRUE(PlayedSounds().empty());
}

// The 25 frames last five updates each, so the counter runs from 0 to 124 and wraps: 124 / 5 is
// frame 24. After 126 updates at 0.7 each, y is 16 + 88.2 = 104.2.
TEST_F(DropTest, DriftsDownAndCyclesItsAnimationEvery125Updates) {
    const int fonts[2] = {-1, -1};
    CEnemy drop(100, 16, 0, frames, sounds, fonts);
    for (int i = 1; i <= 124; ++i) drop.Update();
    EXPECT_EQ(drop.animCount, 124);  // frame 24
    drop.Update();
    EXPECT_EQ(drop.animCount, 0);
    drop.Update();
    EXPECT_EQ(drop.animCount, 1);
    EXPECT_EQ(drop.x, 100.0);
    EXPECT_NEAR(drop.y, 16 + 126 * 0.7, 1e-9);
    drop.Draw();  // with -1 handles or a real layer, drawing must not disturb anything
    EXPECT_TRUE(PlayedSounds().empty());
}

// The indent widens from 5 to 12 at two digits and stays there for three. The scale follows 0.8 -
// (value - 1) / value * 0.002: 2 gives 0.799 and 100 gives 0.79802, so it nears 0.798 without
// reaching it.
TEST(DropDrawing, NumberIndentAndScale) {
    const struct {
        double value;
        int indent;
        double scale;
    } cases[] = {{1, 5, 0.8}, {2, 5, 0.799}, {9, 5, 0.8 - (8.0 / 9) * 0.002}, {10, 12, 0.7982},
                 {30, 12, 0.8 - (29.0 / 30) * 0.002}, {100, 12, 0.79802}};
    for (const auto& c : cases) {
        EXPECT_EQ(NumberIndent(c.value), c.indent) << c.value;
        EXPECT_NEAR(DropScale(c.value), c.scale, 1e-12) << c.value;
    }
}

// The cases fit (42 - life) / 3 rounded down: 39 gives 1, 37 still 1, 36 gives 2, and 1 gives 13.
TEST(SplashDrawing, FrameFollowsTheLifeLeft) {
    const struct {
        double life;
        int frame;
    } cases[] = {{41, 0}, {40, 0}, {39, 1}, {37, 1}, {36, 2}, {4, 12}, {3, 13}, {1, 13}};
    for (const auto& c : cases) EXPECT_EQ(SplashFrame(c.life), c.frame) << c.life;
}

}  // namespace

// What a player sees of a drop: its frame at its centre, its number just left of the centre and the
// combo count below right, at whole pixels.
TEST_F(DropTest, DrawsItsFrameNumberAndComboWhereThePlayerReadsThem) {
    CObjectMgr mgr;  // the two fonts
    int sheet[25];
    if (!FieldPlatformStarted || platform::LoadTiles("pic/drop_red.png", 25, 5, 5, 160, 160, sheet) != 0 ||
        mgr.fonts[0] <= 0 || mgr.fonts[1] <= 0) {
        GTEST_SKIP() << "needs the headless platform, the drop sheet and the fonts";
    }
    // The number sits left of the centre by its indent, 100 - 5 = 95 for one digit and 100 - 12 =
    // 88 for more; a combo count of 0 draws no text.
    const struct {
        double value;
        int combo;
        int animCount;
        std::string expected;  // the pass's trace events in drawing order, the scale left out
    } cases[] = {
        {9, 0, 7,
         R"([{"op":"draw_image","file":"pic/drop_red.png","tile":1,"at":"centre","x":100,"y":300},)"
         R"({"op":"draw_text","text":"9","x":95,"y":290}])"},
        {10, 2, 124,
         R"([{"op":"draw_image","file":"pic/drop_red.png","tile":24,"at":"centre","x":100,"y":300},)"
         R"({"op":"draw_text","text":"10","x":88,"y":290},{"op":"draw_text","text":"2+","x":112,"y":310}])"},
        {100, 14, 0,
         R"([{"op":"draw_image","file":"pic/drop_red.png","tile":0,"at":"centre","x":100,"y":300},)"
         R"({"op":"draw_text","text":"100","x":88,"y":290},{"op":"draw_text","text":"14+","x":112,"y":310}])"},
    };
    for (const auto& c : cases) {
        // The y of 300.7 shows that positions lose their fraction: the image is expected at 300,
        // the number at 290 and the combo count at 310.
        CEnemy drop(100, 300.7, 0, sheet, sounds, mgr.fonts);
        drop.value = drop.subValue = c.value;
        drop.comboCount = c.combo;
        drop.animCount = c.animCount;
        const std::string line = TracedDrawing([&] { drop.Draw(); });
        // Cuts the trace line from its event list onward and drops each scale, which
        // NumberIndentAndScale covers. The closing brace of the surrounding object remains, hence
        // the brace added to the expected text.
        const std::string events =
            std::regex_replace(line.substr(line.find('[')), std::regex(R"(,"scale":[^,}]*)"), "");
        EXPECT_EQ(events, c.expected + "}") << c.value;
    }
    for (int handle : sheet) platform::ReleaseHandle(handle);
}
