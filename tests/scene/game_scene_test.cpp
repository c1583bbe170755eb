// The play scene driven update by update in-process; the input of each update is counted into the
// counters by the game's own rule.
#include "scene/game_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/input.h"
#include "main/pass_driver.h"
#include "object/object_mgr.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/harness/start_options.h"

namespace {

// The platform started once for these tests, by the shared pass driver, on the game's assets.
std::unique_ptr<PassDriver>& Platform() {
    static std::unique_ptr<PassDriver> driver;
    return driver;
}

void StartHeadlessPlatformOnce() {
    if (!Platform()) {
        platform::StartOptions options;
        options.seed = 7;
        options.seedGiven = true;
        options.dataDir = PELMARK_TEST_ASSETS;
        Platform() = std::make_unique<PassDriver>(options);
    }
    ASSERT_TRUE(Platform()->Started()) << platform::StartError();
}

// The platform started for these tests is shut down once they are done, as the game shuts down:
// what it keeps between scenes (spare font faces, decoded pictures) goes with it.
class ShutDownPlatformAfterTheTests : public ::testing::Environment {
  public:
    void TearDown() override { Platform().reset(); }
};
[[maybe_unused]] ::testing::Environment* const kShutDownPlatform =
    ::testing::AddGlobalTestEnvironment(new ShutDownPlatformAfterTheTests);

struct RecordingChanger : ISceneChanger {
    int now = 0;  // the update being run
    std::vector<std::pair<int, eScene>> calls;
    void ChangeScene(eScene next) override { calls.emplace_back(now, next); }
};

constexpr int kFirstPlayFrame = 121;
constexpr int kSentinel = -7;

class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartHeadlessPlatformOnce();
        ResetInput();
        input = {};
        // As before every game: the title has released everything.
        platform::ReleaseAllImages();
        platform::ReleaseAllSounds();
        ClearedMissions = kSentinel;
        scene.reset(new CGameScene(&changer));
    }
    void TearDown() override {
        scene.reset();
        ResetInput();
    }

    // Runs the next update (numbered from 0) with `input` counted, and, unless told otherwise, its draw.
    void Step(bool draw = true) {
        CountInput(input);
        changer.now = updates;
        scene->Update();
        if (draw) scene->Draw();
        ++updates;
    }
    // Runs updates until `next` is the number of the next one.
    void RunUntil(int next) {
        while (updates < next) Step();
    }
    // A drop added by hand, standing still in the middle of the field until its turn.
    CObject* AddDrop(double x, double y, int color = 0) {
        scene->objectMgr.AddObject(1, scene->dropFrames[color], scene->dropSounds, x, y, 1.0, color);
        return scene->objectMgr.objects.back().get();
    }
    // Makes the next play frame clear the current mission with a drop of its own.
    void ForceClear() { AddDrop(240, 320)->value = MissionTargets[MissionLevel]; }
    void Click() { input.left = true; }
    void Release() { input.left = false; }
    // The pointer sampled from the next update on, and where the device's pointer stands.
    void PointAt(int x, int y) {
        input.x = x;
        input.y = y;
        platform::SetPointer(x, y);
    }
    std::pair<int, int> Pointer() {
        int x = 0, y = 0;
        platform::ReadPointer(&x, &y);
        return {x, y};
    }

    PassInput input;  // held from update to update until changed
    RecordingChanger changer;
    std::unique_ptr<CGameScene> scene;
    int updates = 0;
};

TEST_F(GameSceneTest, ConstructionSetsTheClockLauncherAndCooldown) {
    EXPECT_EQ(scene->timeLeft, 3000);
    EXPECT_EQ(scene->launcherX, 240.0);
    EXPECT_EQ(scene->shotCooldown, 60.0);
    EXPECT_FALSE(scene->clearMovieOn);
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_EQ(scene->endCount, 0);
    EXPECT_EQ(scene->sinceClear, 0);
    EXPECT_EQ(scene->lastClearedCount, 0);
    EXPECT_EQ(MissionLevel, 0);
    EXPECT_TRUE(scene->objectMgr.objects.empty());
}

TEST_F(GameSceneTest, AGameWithoutClearsAsksForTheResultAtUpdate3179After3001PlayFrames) {
    int playFrames = 0;
    while (changer.calls.empty() && updates < 4000) {
        const int before = scene->timeLeft;
        Step(/*draw=*/false);  // the draw list is checked by the scripted game runs
        if (scene->timeLeft != before) ++playFrames;
        if (updates - 1 == 3121) {
            EXPECT_EQ(scene->endCount, 2) << "time up in update 3121";
            EXPECT_EQ(ClearedMissions, 0);
            EXPECT_EQ(scene->timeLeft, -1);
        }
    }
    ASSERT_EQ(changer.calls.size(), 1u);
    EXPECT_EQ(changer.calls[0], std::make_pair(3179, eScene_Result));
    EXPECT_EQ(playFrames, 3001);
    // The request is repeated every update until the manager replaces the scene.
    Step();
    EXPECT_EQ(changer.calls.back(), std::make_pair(3180, eScene_Result));
}

TEST_F(GameSceneTest, DropsSpawnEverySixtyPlayFramesInTheLanesLeftRightCentre) {
    struct Lane {
        int update;
        int low, high;
    };
    const Lane lanes[] = {{121, 40, 160}, {181, 320, 430}, {241, 160, 320},
                          {301, 40, 160}, {361, 320, 430}, {421, 160, 320}};
    RunUntil(kFirstPlayFrame);
    for (const Lane& lane : lanes) {
        while (updates <= lane.update) {
            std::set<const CObject*> before;
            for (const auto& object : scene->objectMgr.objects) before.insert(object.get());
            Step();
            std::vector<const CObject*> added;
            for (const auto& object : scene->objectMgr.objects) {
                if (!before.count(object.get())) added.push_back(object.get());
            }
            ASSERT_EQ(added.size(), updates - 1 == lane.update ? 1u : 0u) << "update " << updates - 1;
            if (!added.empty()) {
                // The drop has taken its first turn already: it falls straight down from y = 16.
                EXPECT_GE(added[0]->x, lane.low) << "update " << lane.update;
                EXPECT_LE(added[0]->x, lane.high) << "update " << lane.update;
                EXPECT_DOUBLE_EQ(added[0]->y, 16.7);
                EXPECT_TRUE(added[0]->color == 0 || added[0]->color == 1);
            }
        }
    }
}

TEST_F(GameSceneTest, ShotCooldownBoundaries) {
    struct Case {
        const char* what;
        int clickAfterShot;  // play frames after a first shot
        bool fires;
    };
    const Case cases[] = {{"30 play frames after the last shot", 30, false},
                          {"31 play frames after the last shot", 31, true}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        updates = 0;
        RunUntil(kFirstPlayFrame);
        Click();
        Step();  // the very first play frame fires: shotCooldown starts at 60
        EXPECT_EQ(scene->shotCooldown, 1.0) << "first play frame";
        Release();
        RunUntil(kFirstPlayFrame + c.clickAfterShot);
        Click();
        Step();
        EXPECT_EQ(scene->shotCooldown == 1.0, c.fires) << c.what;
    }
}

TEST_F(GameSceneTest, AHeldButtonFiresOnlyOnTheFirstFrameOfThePress) {
    RunUntil(kFirstPlayFrame - 1);
    Click();  // pressed in the last update of the countdown, then held
    Step();
    for (int held = 2; held < 100; ++held) Step();
    EXPECT_EQ(scene->shotCooldown, 60.0 + 98);
}

TEST_F(GameSceneTest, ClicksEscapeAndPointerAreIgnoredDuringTheCountdown) {
    input.keys = {platform::key::kEscape};  // held from the start
    for (int u = 0; u <= 120; ++u) {
        input.left = u % 2 == 0;  // a fresh click every other update
        PointAt(-10, -50);
        Step();
        EXPECT_EQ(Pointer(), std::make_pair(-10, -50)) << "update " << u;
    }
    EXPECT_TRUE(changer.calls.empty());
    EXPECT_EQ(scene->shotCooldown, 60.0);
    EXPECT_EQ(scene->timeLeft, 3000);
    EXPECT_TRUE(scene->objectMgr.objects.empty());
}

TEST_F(GameSceneTest, EscapeInPlayAsksForTheTitleStopsTheMusicAndFinishesTheUpdate) {
    RunUntil(kFirstPlayFrame + 5);
    ASSERT_EQ(platform::SoundStatus(scene->Music()), 1) << "music started in the first play frame";
    input.keys = {platform::key::kEscape};
    Step();
    ASSERT_EQ(changer.calls.size(), 1u);
    EXPECT_EQ(changer.calls[0], std::make_pair(kFirstPlayFrame + 5, eScene_Menu));
    EXPECT_EQ(platform::SoundStatus(scene->Music()), 0);
    EXPECT_EQ(scene->timeLeft, 3000 - 6);  // the rest of the play frame ran
    EXPECT_EQ(ClearedMissions, kSentinel);
}

TEST_F(GameSceneTest, PointerIsPulledBackWithTheSampledPositionInEveryCheck) {
    struct Case {
        int x, y;
        int endX, endY;
    };
    const Case cases[] = {
        {-10, 300, 0, 300},
        {-10, -50, -10, -30},  // first to (0, -50), then to (-10, -30): the sampled x again
        {500, 700, 500, 640},  // first to (480, 700), then to (500, 640)
        {240, -31, 240, -30},
        {480, 640, 480, 640},  // the bounds are inclusive
        {0, -30, 0, -30},
    };
    RunUntil(kFirstPlayFrame);
    for (const Case& c : cases) {
        PointAt(c.x, c.y);
        Step();
        EXPECT_EQ(Pointer(), std::make_pair(c.endX, c.endY)) << c.x << ", " << c.y;
    }
    // The next play frame samples (-10, -30) and finishes the job.
    PointAt(-10, -30);
    Step();
    EXPECT_EQ(Pointer(), std::make_pair(0, -30));
}

TEST_F(GameSceneTest, MissionClearAddsTwentySecondsAndSwitchesToTheClearMovie) {
    RunUntil(kFirstPlayFrame + 10);
    const int before = scene->timeLeft;
    ForceClear();
    Step();
    EXPECT_EQ(MissionLevel, 1);
    EXPECT_EQ(scene->lastClearedCount, 1);
    EXPECT_EQ(scene->timeLeft, before + 1200 - 1);
    EXPECT_TRUE(scene->clearMovieOn);
    EXPECT_EQ(scene->sinceClear, 1);
    EXPECT_EQ(platform::MovieStatus(scene->clearMovie), 1);
    EXPECT_EQ(platform::MovieStatus(scene->MovieOne()), 0);
    EXPECT_EQ(platform::SoundStatus(scene->cueSounds[2]), 1);
    // Movie 2 stays the background for 52 draws; the 52nd play frame after the clear hands back.
    for (int i = 1; i < 52; ++i) Step();
    EXPECT_TRUE(scene->clearMovieOn);
    Step();
    EXPECT_FALSE(scene->clearMovieOn);
    EXPECT_EQ(platform::MovieStatus(scene->clearMovie), 0);
    EXPECT_EQ(platform::MovieStatus(scene->MovieOne()), 1);
}

TEST_F(GameSceneTest, ClockIsCappedAt5999) {
    RunUntil(kFirstPlayFrame + 10);
    scene->timeLeft = 4900;
    ForceClear();
    Step();
    EXPECT_EQ(scene->timeLeft, 5999 - 1);
    EXPECT_EQ(scene->timeLeft / 60, 99);
}

TEST_F(GameSceneTest, TwoClearsInOneFrameGiveOneBonus) {
    RunUntil(kFirstPlayFrame + 10);
    const int before = scene->timeLeft;
    // The newer drop takes its turn first and clears 30; the older one then meets the target 70.
    CObject* older = AddDrop(100, 300);
    CObject* newer = AddDrop(380, 300);
    newer->value = 30;
    older->value = 70;
    Step();
    EXPECT_EQ(MissionLevel, 2);
    EXPECT_EQ(scene->lastClearedCount, 2);
    EXPECT_EQ(scene->timeLeft, before + 1200 - 1);
    EXPECT_EQ(scene->sinceClear, 1);
    EXPECT_EQ(scene->endCount, 0);
}

TEST_F(GameSceneTest, TheThirdClearEndsTheGameAtOnce) {
    RunUntil(kFirstPlayFrame + 10);
    ForceClear();
    Step();
    RunUntil(kFirstPlayFrame + 100);
    ForceClear();
    Step();
    RunUntil(kFirstPlayFrame + 200);
    ASSERT_EQ(MissionLevel, 2);
    ForceClear();
    const int endUpdate = updates;
    Step();
    EXPECT_EQ(MissionLevel, 3);
    EXPECT_EQ(ClearedMissions, 3);
    EXPECT_EQ(scene->timeLeft, -1);
    EXPECT_EQ(scene->endCount, 2);
    EXPECT_TRUE(scene->clearMovieOn);
    EXPECT_EQ(platform::SoundStatus(scene->cueSounds[2]), 1) << "the clear cue";
    EXPECT_EQ(platform::SoundStatus(scene->cueSounds[3]), 1) << "gameend";
    EXPECT_EQ(platform::SoundStatus(scene->Music()), 0);

    // The ending: nothing moves, nothing reacts, and the result is asked for 58 updates later.
    std::vector<std::pair<double, double>> positions;
    for (const auto& object : scene->objectMgr.objects) positions.emplace_back(object->x, object->y);
    input.keys = {platform::key::kEscape};
    while (changer.calls.empty() && updates < endUpdate + 100) {
        input.left = !input.left;  // a fresh click every other update
        PointAt(-10, 900);
        Step();
        EXPECT_EQ(Pointer(), std::make_pair(-10, 900));
    }
    ASSERT_EQ(changer.calls.size(), 1u);
    EXPECT_EQ(changer.calls[0], std::make_pair(endUpdate + 58, eScene_Result));
    EXPECT_EQ(scene->sinceClear, 1);
    EXPECT_EQ(scene->timeLeft, -1);
    std::vector<std::pair<double, double>> after;
    for (const auto& object : scene->objectMgr.objects) after.emplace_back(object->x, object->y);
    EXPECT_EQ(after, positions);
}

TEST_F(GameSceneTest, DestroyingTheSceneEmptiesTheFragmentAndSplashLists) {
    RunUntil(kFirstPlayFrame + 10);
    CObject* drop = AddDrop(240, 320);
    drop->value = 3;
    Step();
    // A shot laid on the drop bursts it into fragments and a splash in the next play frame.
    scene->objectMgr.AddObject(0, &scene->shotImage, scene->dropSounds, drop->x, drop->y, 1.0, -1.0);
    Step();
    ASSERT_FALSE(BombList.empty());
    ASSERT_FALSE(SplashList.empty());
    scene.reset();
    EXPECT_TRUE(BombList.empty());
    EXPECT_TRUE(SplashList.empty());
}

}  // namespace
