// The object manager's rules, case by case: shots, fragments, ages, missions, reflection, bursts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "field_fixture.h"
#include "object/rules.h"
#include "platform/trace.h"

namespace {

using ObjectMgrTest = FieldTest;

constexpr double kUp = kFieldPi / 2;
// Offsets of 30 and 10 degrees in radians; a burst throws its four fragments at +30, +10, -10 and
// -30 around its angle.
constexpr double k30 = 0.5235987755983;
constexpr double k10 = 0.17453292519943334;

// Velocity a fragment thrown at `angle` must have.
void ExpectThrownAt(const CBomb& fragment, double angle) {
    double vx = 0, vy = 0;
    // The expected velocity comes from the rules' own function, so this checks which angle was
    // used, not how an angle becomes a velocity.
    FragmentVelocity(angle, &vx, &vy);
    EXPECT_NEAR(fragment.vx, vx, 1e-9);
    EXPECT_NEAR(fragment.vy, vy, 1e-9);
}

// MissionLevel and both lists are global and outlive a manager, so they are dirtied first to show
// that the constructor resets them.
TEST_F(ObjectMgrTest, ConstructionStartsAFreshGameAndClearsLeftoverFragments) {
    MissionLevel = 2;
    AddFragment(10, 10, 0, 1, 0);
    SplashList.push_back(std::make_shared<CSprash>(10, 10, 0, frames));
    CObjectMgr mgr;
    EXPECT_EQ(MissionLevel, 0);
    EXPECT_EQ(mgr.clearedCount, 0);
    EXPECT_EQ(mgr.burstPower, 0);
    EXPECT_EQ(mgr.burstAngle, 0.0);
    EXPECT_TRUE(BombList.empty());
    EXPECT_TRUE(SplashList.empty());
}

// An object's entries share one index across objects, lastX, lastY and ages, so an unknown kind
// must leave all four untouched. New entries start at 0, not at the object's position: the drop at
// (100, 16) still has a last position of (0, 0).
TEST_F(ObjectMgrTest, AddObjectKeepsTheFourListsInStepAndIgnoresUnknownKinds) {
    CObjectMgr mgr;
    AddDrop(mgr, 100, 16, 1, 3);
    AddShot(mgr, 200, 630, 200, 0);
    mgr.AddObject(2, frames, sounds, 0, 0, 1, 0);
    mgr.AddObject(-1, frames, sounds, 0, 0, 1, 0);
    ASSERT_EQ(mgr.objects.size(), 2u);
    EXPECT_EQ(mgr.lastX, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(mgr.lastY, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(mgr.ages, (std::vector<int>{0, 0}));
    EXPECT_EQ(mgr.objects[0]->color, 1);
    EXPECT_EQ(mgr.objects[1]->color, -1);
    EXPECT_EQ(mgr.objects[1]->value, 1.0);
}

TEST_F(ObjectMgrTest, DestroyingTheManagerIsSilentAndEmptiesTheFragmentLists) {
    {
        CObjectMgr mgr;
        AddDrop(mgr, 100, 100, 0, 3);
        AddFragment(10, 10, 0, 1, 0);
        mgr.Update();
    }
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_TRUE(BombList.empty());
    EXPECT_TRUE(SplashList.empty());
}

// A splash starts with a life of 42 and a fragment with 50, each losing one per update. After 41
// updates the splash is at 1; one more ends it, and another seven bring the fragment to 49 moves.
TEST_F(ObjectMgrTest, WithNoObjectsFragmentsAndSplashesStillAgeAndGo) {
    CObjectMgr mgr;
    AddFragment(100, 600, kUp, 2, 0);
    SplashList.push_back(std::make_shared<CSprash>(10, 10, 0, frames));
    for (int i = 0; i < 41; ++i) mgr.Update();
    ASSERT_EQ(SplashList.size(), 1u);
    EXPECT_EQ(SplashList[0]->value, 1.0);
    mgr.Update();  // the 42nd update ends the splash
    EXPECT_TRUE(SplashList.empty());
    for (int i = 42; i < 49; ++i) mgr.Update();
    ASSERT_EQ(BombList.size(), 1u);
    EXPECT_LT(BombList[0]->y, 0.0);  // off the top, still alive
    mgr.Update();  // the 50th move ends the fragment
    EXPECT_TRUE(BombList.empty());
}

// Turns run from the newest object to the oldest. The shot goes first, moves 20 up to (240, 320),
// meets the drop at its recorded place and stores its direction; the drop then takes its turn at
// 300 + 2 * 0.7 = 301.4 and bursts around that direction.
TEST_F(ObjectMgrTest, ShotAgainstAnOlderDropShowingThree) {
    CObjectMgr mgr;
    AddDrop(mgr, 240, 300, 0, 3);
    mgr.Update();  // the drop's first turn records where it stands
    AddShot(mgr, 240, 340, 240, 0);
    mgr.Update();
    EXPECT_TRUE(mgr.objects.empty());
    EXPECT_EQ(mgr.burstPower, 3);
    EXPECT_NEAR(mgr.burstAngle, kUp, 1e-9);  // stored at the shot's turn, used by the drop's burst
    ASSERT_EQ(BombList.size(), 4u);
    const double angles[4] = {kUp + k30, kUp + k10, kUp - k10, kUp - k30};
    for (int i = 0; i < 4; ++i) {
        const CBomb& f = *BombList[i];
        EXPECT_EQ(f.subValue, 3.0);
        EXPECT_EQ(f.color, 0);
        EXPECT_EQ(f.value, 49.0);  // made its first move in the frame it was created
        ExpectThrownAt(f, angles[i]);
        EXPECT_NEAR(f.x, 240 + f.vx, 1e-9);
        EXPECT_NEAR(f.y, 301.4 + f.vy, 1e-9);
    }
    ASSERT_EQ(SplashList.size(), 1u);
    EXPECT_EQ(SplashList[0]->value, 41.0);
    EXPECT_EQ(SplashList[0]->color, 0);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{kSpread});
}

TEST_F(ObjectMgrTest, TwoShotsCancelAndTwoDropsIgnoreEachOther) {
    CObjectMgr mgr;
    AddShot(mgr, 100, 500, 100, 0);
    mgr.Update();
    AddShot(mgr, 100, 510, 100, 0);
    AddDrop(mgr, 300, 300, 0, 2);
    AddDrop(mgr, 300, 300, 1, 4);
    mgr.Update();
    ASSERT_EQ(mgr.objects.size(), 2u);  // both shots gone, no burst
    mgr.Update();                       // now the drops test each other where they both stand
    ASSERT_EQ(mgr.objects.size(), 2u);
    EXPECT_EQ(mgr.objects[0]->value, 2.0);
    EXPECT_EQ(mgr.objects[1]->value, 4.0);
    EXPECT_TRUE(BombList.empty());
    EXPECT_TRUE(SplashList.empty());
    EXPECT_TRUE(PlayedSounds().empty());
}

// One fragment strikes one drop in the drop's turn (the fragment waits where the drop arrives).
struct StrikeCase {
    const char* name;
    int fragmentColour, power;
    int dropColour;
    double number;
    int age;                // the drop's ages entry before its turn
    // Levels 0, 1 and 2 aim at 30, 70 and 100; 3 means all missions are cleared.
    int levelBefore;
    double numberAfter;     // meaningful while the drop remains
    bool dropRemains;
    int levelAfter;
    int fragmentsAfter;     // four when it burst
    int burstColour;
    std::vector<int> sounds;  // over this frame and the next
};

class Strike : public FieldTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(Strike, ChangesTheNumberAsTheColoursAndTheMissionSay) {
    const StrikeCase& c = GetParam();
    CObjectMgr mgr;
    // Set after the manager exists, because its constructor puts the level back to 0.
    MissionLevel = c.levelBefore;
    AddDrop(mgr, 240, 300, c.dropColour, c.number, c.age);
    const double angle = 1.2;
    // The drop falls 0.7 before it is tested, so the fragment waits at 300.7. An angle of 1.2
    // rather than straight up shows that the burst follows the fragment's direction.
    AddFragment(240, 300.7, angle, c.power, c.fragmentColour);
    mgr.Update();
    EXPECT_EQ(MissionLevel, c.levelAfter) << c.name;
    EXPECT_EQ(mgr.clearedCount, c.levelAfter - c.levelBefore) << c.name;
    ASSERT_EQ(mgr.objects.size(), c.dropRemains ? 1u : 0u) << c.name;
    if (c.dropRemains) {
        EXPECT_EQ(mgr.objects[0]->value, c.numberAfter) << c.name;
    }
    // A strike uses the fragment up even when the drop is too young to change, so the list is
    // empty unless a burst refilled it.
    ASSERT_EQ(static_cast<int>(BombList.size()), c.fragmentsAfter) << c.name;
    if (c.fragmentsAfter == 4) {
        // The burst carries the number the drop had before the strike: a 4 raised to 30 by a 26
        // throws fragments of power 4.
        EXPECT_EQ(mgr.burstPower, static_cast<int>(c.number)) << c.name;
        const double angles[4] = {angle + k30, angle + k10, angle - k10, angle - k30};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(BombList[i]->subValue, c.number) << c.name;
            EXPECT_EQ(BombList[i]->color, c.burstColour) << c.name;
            ExpectThrownAt(*BombList[i], angles[i]);
        }
        EXPECT_EQ(SplashList.size(), 1u);
    }
    mgr.Update();  // the drop answers the change at its next update
    EXPECT_EQ(PlayedSounds(), c.sounds) << c.name;
}

// Same colours add and different ones subtract; a sum past the target folds back to 2 * target -
// sum, so 34 becomes 26, and 75 at level 1 becomes 65. Age 5 still blocks a change and age 6
// allows it. A burst at the target is silent because the number is still positive, while 2 - 3 =
// -1 ends with spread.
INSTANTIATE_TEST_SUITE_P(
    Cases, Strike,
    ::testing::Values(
        StrikeCase{"red 3 on red 4 adds", 0, 3, 0, 4, 6, 0, 7, true, 0, 0, 0, {kCombo1}},
        StrikeCase{"red 3 on blue 2 bursts blue around the fragment", 0, 3, 1, 2, 6, 0, 0, false, 0, 4, 1,
                   {kSpread}},
        StrikeCase{"red 3 on blue 5 subtracts", 0, 3, 1, 5, 6, 0, 2, true, 0, 0, 0, {kBabble}},
        StrikeCase{"blocked three turns after a change", 0, 3, 0, 4, 3, 0, 4, true, 0, 0, 0, {}},
        StrikeCase{"blocked at age 5", 0, 3, 0, 4, 5, 0, 4, true, 0, 0, 0, {}},
        StrikeCase{"new drop absorbs", 0, 3, 0, 4, 0, 0, 4, true, 0, 0, 0, {}},
        StrikeCase{"exactly 30 scores and bursts silently", 0, 26, 0, 4, 6, 0, 0, false, 1, 4, 0, {}},
        StrikeCase{"34 reflects to 26", 0, 30, 0, 4, 6, 0, 26, true, 0, 0, 0, {kCombo1}},
        StrikeCase{"exactly 70 at level 1", 1, 30, 1, 40, 6, 1, 0, false, 2, 4, 1, {}},
        StrikeCase{"75 reflects to 65 at level 1", 0, 15, 0, 60, 6, 1, 65, true, 1, 0, 0, {kCombo1}},
        StrikeCase{"30 at level 1 is no longer a target", 0, 26, 0, 4, 6, 1, 30, true, 1, 0, 0, {kCombo1}},
        StrikeCase{"exactly 100 clears the last mission", 0, 4, 0, 96, 6, 2, 0, false, 3, 4, 0, {}},
        StrikeCase{"no reflection once all missions are cleared", 0, 10, 0, 100, 6, 3, 110, true, 3, 0, 0,
                   {kCombo1}},
        // An overshoot past twice the target lands at or below 0 and the drop goes on its next turn.
        StrikeCase{"70 at level 0 reflects to -10", 0, 66, 0, 4, 6, 0, -10, true, 0, 0, 0, {kSpread}}));

// Fragments are tried newest first. The power 2 lifts 4 to 6 and restarts the drop's age, so the
// power 1 that follows is absorbed without effect; counting both would give 7, the older alone 5.
TEST_F(ObjectMgrTest, TheNewestOfTwoFragmentsChangesTheDropAndBothAreUsedUp) {
    CObjectMgr mgr;
    AddDrop(mgr, 240, 300, 0, 4, 6);
    AddFragment(230, 300.7, 1.0, 1, 0);  // older
    AddFragment(250, 300.7, 2.0, 2, 0);  // newer
    mgr.Update();
    EXPECT_EQ(mgr.objects[0]->value, 6.0);
    EXPECT_NEAR(mgr.burstAngle, 2.0, 1e-9);  // the newer fragment's direction
    EXPECT_TRUE(BombList.empty());
}

TEST_F(ObjectMgrTest, AFurtherChangeComesSixFramesAfterTheLastAtTheEarliest) {
    for (int wait = 1; wait <= 7; ++wait) {
        PlayedSounds().clear();
        BombList.clear();
        CObjectMgr mgr;
        AddDrop(mgr, 240, 300, 0, 4, 6);
        AddFragment(240, 300.7, kUp, 1, 0);
        mgr.Update();
        ASSERT_EQ(mgr.objects[0]->value, 5.0);
        // Makes wait - 1 idle updates, so the second strike falls exactly wait updates after the
        // first: for 6, five idle ones and then the strike.
        for (int i = 1; i < wait; ++i) mgr.Update();
        AddFragment(mgr.objects[0]->x, mgr.objects[0]->y + 0.7, kUp, 1, 0);
        mgr.Update();
        EXPECT_EQ(mgr.objects[0]->value, wait >= 6 ? 6.0 : 5.0) << "change " << wait << " frames later";
        EXPECT_TRUE(BombList.empty());
    }
}

// One fall of 0.7 takes the drop from 639.5 to 640.2, past the bottom edge. Its number is still 3,
// so its removal plays nothing.
TEST_F(ObjectMgrTest, ADropLeavingAtTheBottomGoesWithoutBurstOrSound) {
    CObjectMgr mgr;
    AddDrop(mgr, 240, 639.5, 1, 3);
    mgr.Update();
    EXPECT_TRUE(mgr.objects.empty());
    EXPECT_TRUE(BombList.empty());
    EXPECT_TRUE(SplashList.empty());
    EXPECT_TRUE(PlayedSounds().empty());
}

// Here the drop is the newer object and takes its turn before the shot, so it bursts around
// whatever angle was stored earlier; the shot stores its own only afterwards. In
// ShotAgainstAnOlderDropShowingThree the order is the other way round.
TEST_F(ObjectMgrTest, ANewerDropStruckByAnOlderShotBurstsAroundTheStoredAngle) {
    const struct {
        double storedAngle;
    } cases[] = {{0.0}, {1.0}};
    for (const auto& c : cases) {
        BombList.clear();
        SplashList.clear();
        CObjectMgr mgr;
        mgr.burstAngle = c.storedAngle;
        // Off to the side, so the shot's own move this frame passes clear of the new fragments.
        AddShot(mgr, 270, 340, 270, 0);
        mgr.Update();  // the shot now stands at (270, 320)
        AddDrop(mgr, 240, 300, 1, 2);
        mgr.Update();
        EXPECT_TRUE(mgr.objects.empty());
        EXPECT_NEAR(mgr.burstAngle, kUp, 1e-9);  // the shot's own direction, stored after the burst
        ASSERT_EQ(BombList.size(), 4u);
        const double a = c.storedAngle;
        const double angles[4] = {a + k30, a + k10, a - k10, a - k30};
        for (int i = 0; i < 4; ++i) {
            ExpectThrownAt(*BombList[i], angles[i]);
            EXPECT_EQ(BombList[i]->subValue, 2.0);
        }
        if (a == 0.0) {  // two directions only: +30 and -30 coincide, as do +10 and -10
            EXPECT_EQ(BombList[0]->vx, BombList[3]->vx);
            EXPECT_EQ(BombList[0]->vy, BombList[3]->vy);
            EXPECT_EQ(BombList[1]->vx, BombList[2]->vx);
            EXPECT_EQ(BombList[1]->vy, BombList[2]->vy);
        }
    }
}

// Aimed 30 right and 30 up, the shot moves 20 / sqrt(2), about 14.1, in x per update: 464.1,
// 478.3, then 492.4 on the third. Screen y grows downward, yet the upward aim is stored as +pi /
// 4.
TEST_F(ObjectMgrTest, AShotLeavingTheScreenStoresItsDirection) {
    CObjectMgr mgr;
    AddShot(mgr, 450, 600, 480, 570);
    mgr.Update();
    mgr.Update();
    ASSERT_EQ(mgr.objects.size(), 1u);
    mgr.Update();  // x passes 480
    EXPECT_TRUE(mgr.objects.empty());
    EXPECT_NEAR(mgr.burstAngle, kFieldPi / 4, 1e-9);
    EXPECT_TRUE(BombList.empty());
}

TEST_F(ObjectMgrTest, AFragmentStrikingAShotUsesItUp) {
    CObjectMgr mgr;
    CObject& shot = AddShot(mgr, 240, 400, 240, 0);
    mgr.ages.back() = 6;
    // The shot moves before it is tested, so the fragment is put one step ahead of it.
    AddFragment(shot.x + shot.vx, shot.y + shot.vy, kUp, 2, 1);
    mgr.Update();
    EXPECT_TRUE(mgr.objects.empty());
    EXPECT_TRUE(BombList.empty());
    // Holds the shot's own number, 1, not the fragment's power of 2; yet a shot used up this way
    // throws no fragments.
    EXPECT_EQ(mgr.burstPower, 1);
}

// A new level counts at once within the same update: 60 + 10 = 70 moves level 1 to 2, so the older
// drop's 90 + 10 = 100 is judged against 100 and clears that too.
TEST_F(ObjectMgrTest, OneUpdateClearsTwoMissionsAndStopsJudgingAtLevelThree) {
    CObjectMgr mgr;
    MissionLevel = 1;
    AddDrop(mgr, 100, 300, 0, 90, 6);  // older: its turn comes second
    AddDrop(mgr, 300, 300, 0, 60, 6);  // newer: reaches 70 first
    AddFragment(300, 300.7, kUp, 10, 0);
    AddFragment(100, 300.7, kUp, 10, 0);
    mgr.Update();
    EXPECT_EQ(MissionLevel, 3);
    EXPECT_EQ(mgr.clearedCount, 2);
    EXPECT_TRUE(mgr.objects.empty());

    CObjectMgr after;
    // The newer drop's 96 + 4 = 100 brings level 3 first, so the older one's 95 + 10 = 105 stays;
    // at level 2 it would have folded back to 95.
    MissionLevel = 2;
    AddDrop(after, 100, 300, 0, 95, 6);  // older: 105 after level 3, not reflected
    AddDrop(after, 300, 300, 0, 96, 6);  // newer: reaches 100
    AddFragment(300, 300.7, kUp, 4, 0);
    AddFragment(100, 300.7, kUp, 10, 0);
    after.Update();
    EXPECT_EQ(MissionLevel, 3);
    ASSERT_EQ(after.objects.size(), 1u);
    EXPECT_EQ(after.objects[0]->value, 105.0);
}

// The x of every image drawn by `draw`, in drawing order.
std::vector<int> DrawnXs(const std::function<void()>& draw) {
    const std::string last = TracedDrawing(draw);
    std::vector<int> xs;
    // The [^}]* part cannot cross the end of an event, so the x belongs to the same image, and
    // text events are passed over.
    const std::regex x(R"("op":"draw_image"[^}]*"x":(-?\d+))");
    for (auto it = std::sregex_iterator(last.begin(), last.end(), x); it != std::sregex_iterator(); ++it) {
        xs.push_back(std::stoi((*it)[1]));
    }
    return xs;
}

TEST_F(ObjectMgrTest, DrawsFragmentsThenDropsThenSplashesEachNewestFirst) {
    CObjectMgr mgr;
    if (!FieldPlatformStarted || mgr.fragmentImages[0] <= 0 || mgr.splashImages[0][0] <= 0) {
        GTEST_SKIP() << "needs the headless platform and the play-field images";
    }
    for (double x : {101.0, 102.0}) {
        CObject& drop = AddDrop(mgr, x, 300, 0, 3);
        auto& enemy = static_cast<CEnemy&>(drop);
        // The fixture's frames are -1, which would leave no image in the trace, so the drops
        // borrow a loaded one.
        for (int& f : enemy.frames) f = mgr.fragmentImages[0];
    }
    AddShot(mgr, 240, 630, 240, 0);  // a circle, not an image
    for (double x : {11.0, 12.0, 13.0}) {
        BombList.push_back(std::make_shared<CBomb>(x, 50, 0.0, 1, 0, mgr.fragmentImages[0]));
    }
    for (double x : {21.0, 22.0}) SplashList.push_back(std::make_shared<CSprash>(x, 50, 1, mgr.splashImages[1]));
    // The x values tell the groups apart: 11 to 13 are fragments, 101 and 102 drops, 21 and 22
    // splashes.
    EXPECT_EQ(DrawnXs([&] { mgr.Draw(); }), (std::vector<int>{13, 12, 11, 102, 101, 22, 21}));
    EXPECT_EQ(mgr.objects.size(), 3u);
    EXPECT_EQ(BombList.size(), 3u);
    EXPECT_EQ(SplashList.size(), 2u);
}

}  // namespace
