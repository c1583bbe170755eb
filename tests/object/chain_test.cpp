// A whole chain over many frames: a shot bursts a red 3, its fragments lift a red 27 to the first
// target, and that burst's fragments sink a blue 5 and raise a red 4 past 30 to 31.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "field_fixture.h"

namespace {

class ChainTest : public FieldTest {};

std::vector<std::pair<int, int>>& TimedSounds() {
    static std::vector<std::pair<int, int>> timed;
    return timed;
}
int CurrentFrame = 0;
void RecordTimed(int sound) { TimedSounds().emplace_back(CurrentFrame, sound); }

TEST_F(ChainTest, OneShotSetsOffAMissionClearAndTwoFurtherHits) {
    TimedSounds().clear();
    PlayDropSound = RecordTimed;
    CObjectMgr mgr;
    AddDrop(mgr, 240, 400, 0, 3);   // A, struck by the shot
    AddDrop(mgr, 240, 330, 0, 27);  // B, lifted to 30 by A's fragments
    AddDrop(mgr, 240, 230, 1, 5);   // C, sunk by B's fragments
    AddDrop(mgr, 300, 250, 0, 4);   // D, raised by B's fragments
    for (int i = 0; i < 6; ++i) mgr.Update();  // every drop old enough to be changed

    AddShot(mgr, 240, 630, 240, 0);  // straight up
    int levelOneAt = -1;
    for (CurrentFrame = 0; CurrentFrame < 40; ++CurrentFrame) {
        mgr.Update();
        mgr.Draw();
        if (levelOneAt < 0 && MissionLevel == 1) levelOneAt = CurrentFrame;
    }

    // Frame 8: the shot meets A (3), A bursts upward and plays spread.
    // Frame 10: two of A's fragments reach B; the newer (80 degrees) makes it 30: mission one.
    // Frame 14: B's fragments reach C (5 - 27, bursts, spread) and D (4 + 27 = 31, below 70).
    // Frame 15: D chimes combo_01; frames 15 and 16 it absorbs two more fragments while too young.
    const std::vector<std::pair<int, int>> expected = {{8, kSpread}, {14, kSpread}, {15, kCombo1}};
    EXPECT_EQ(TimedSounds(), expected);
    EXPECT_EQ(levelOneAt, 10);
    EXPECT_EQ(MissionLevel, 1);
    EXPECT_EQ(mgr.clearedCount, 1);
    ASSERT_EQ(mgr.objects.size(), 1u);
    const auto& d = static_cast<const CEnemy&>(*mgr.objects[0]);
    EXPECT_EQ(d.x, 300.0);
    EXPECT_EQ(d.value, 31.0);
    EXPECT_EQ(d.comboCount, 1);
    EXPECT_EQ(SplashList.size(), 3u);  // A, B and C
}

}  // namespace
