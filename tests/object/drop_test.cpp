// A drop's construction, its answer to changes of its number, and the numbers behind its drawing.
#include <gtest/gtest.h>

#include <set>

#include "field_fixture.h"
#include "object/sprash.h"

namespace {

using DropTest = FieldTest;

TEST(DropRadius, OnlyTheNumberOneGetsThirtyTwo) {
    const struct {
        double number;
        int radius;
    } cases[] = {{1, 32}, {2, 31}, {3, 31}, {4, 31}, {5, 31}};
    for (const auto& c : cases) EXPECT_EQ(DropRadius(c.number), c.radius) << c.number;
}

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

TEST(SplashDrawing, FrameFollowsTheLifeLeft) {
    const struct {
        double life;
        int frame;
    } cases[] = {{41, 0}, {40, 0}, {39, 1}, {37, 1}, {36, 2}, {4, 12}, {3, 13}, {1, 13}};
    for (const auto& c : cases) EXPECT_EQ(SplashFrame(c.life), c.frame) << c.life;
}

}  // namespace
