// The title's timeline: fade-in, the closing fade-out into a game, and the way to the sound room.
#include <vector>

#include "menu_scene_fixture.h"
#include "platform/sound.h"

namespace menu_test {
namespace {

constexpr Pointer kIdle{60, 200, 0};
constexpr Pointer On(int held) { return {240, 440, held}; }

using FadeTest = MenuSceneTest;

TEST_F(FadeTest, ConstructionSetsTheTitleAfresh) {
    // A visit that ended mid-fade with the button pressed leaves nothing to the next one.
    Construct();
    scene->FadeAlpha = 3;
    scene->FadingIn = false;
    scene->FadingOut = true;
    scene->ButtonPressed = true;
    scene->ButtonScale = 1.05;
    scene.reset();
    Construct();
    EXPECT_EQ(scene->FadeAlpha, 255);
    EXPECT_TRUE(scene->FadingIn);
    EXPECT_FALSE(scene->FadingOut);
    EXPECT_FALSE(scene->ButtonPressed);
    EXPECT_DOUBLE_EQ(scene->ButtonScale, 1.0);
    EXPECT_EQ(scene->RippleColors[0], platform::MakeColour(255, 242, 0));
    EXPECT_EQ(scene->RippleColors[1], platform::MakeColour(255, 255, 255));
    EXPECT_EQ(scene->RippleColors[2], platform::MakeColour(92, 177, 255));

    Step(kIdle);
    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 1u);
    // The looping title music starts during construction, before the first frame: once a visit.
    const auto plays = OfOp(passes[0], "play_sound");
    ASSERT_EQ(plays.size(), 2u);
    for (const auto& play : plays) {
        EXPECT_EQ(play.Get("file"), "sound/pelmark_title.ogg");
        EXPECT_EQ(play.Get("type"), "loop");
    }
}

TEST_F(FadeTest, FadeInTakes16Updates) {
    Construct();
    for (int update = 1; update <= 15; ++update) {
        Step(kIdle);
        EXPECT_EQ(scene->FadeAlpha, 255 - 16 * update);
        EXPECT_TRUE(scene->FadingIn);
    }
    Step(kIdle);
    EXPECT_EQ(scene->FadeAlpha, -1);
    EXPECT_FALSE(scene->FadingIn);
    Step(kIdle);
    EXPECT_EQ(scene->FadeAlpha, -1);
}

TEST_F(FadeTest, FadeOutAsksForTheGameOnThe65thUpdateAfterReleasingEverything) {
    Construct();
    for (int i = 0; i < 16; ++i) Step(kIdle);
    Step(On(1));
    int updates = 0;
    for (int held = 2; changer.requests.empty() && updates < 100; ++held) {
        Step(On(held));
        ++updates;
        if (changer.requests.empty()) {
            EXPECT_EQ(scene->FadeAlpha, -1 + 4 * updates);
        }
    }
    EXPECT_EQ(updates, 65);
    EXPECT_EQ(scene->FadeAlpha, 259);
    ASSERT_EQ(changer.requests, std::vector<eScene>{eScene_Game});

    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 16u + 1 + 65);
    // The spread sound on the press, at its volume of 160.
    const auto start = OfOp(passes[17], "play_sound");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].Get("file"), "sound/spread.ogg");
    EXPECT_EQ(start[0].Get("volume"), "160");
    // The last pass: all images, then all sounds.
    const PassEvents& last = passes.back();
    std::vector<std::string> ops;
    for (const auto& e : last) ops.push_back(e.Op());
    EXPECT_EQ(ops, (std::vector<std::string>{"release_all_images", "release_all_sounds"}));
}

TEST_F(FadeTest, PressingAgainDuringTheFadeOutPlaysSpreadButDoesNotRestart) {
    Construct();
    for (int i = 0; i < 16; ++i) Step(kIdle);
    Step(On(1));
    Step(On(2));  // fade-out update 1
    Step(On(0));
    Step(On(1));
    Step(On(2));  // update 4: pressed again
    EXPECT_EQ(scene->FadeAlpha, -1 + 4 * 4);
    int updates = 4;
    while (changer.requests.empty() && updates < 100) {
        Step(On(0));
        ++updates;
    }
    EXPECT_EQ(updates, 65);

    const auto passes = Finish();
    int spread = 0;
    for (const auto& pass : passes) spread += PlaysOf(pass, "sound/spread.ogg");
    EXPECT_EQ(spread, 2);
}

TEST_F(FadeTest, ButtonWorksDuringTheFadeIn) {
    Construct();
    Step(On(1));  // 255 - 16
    Step(On(2));  // + 4 - 16
    EXPECT_TRUE(scene->FadingOut);
    EXPECT_TRUE(scene->FadingIn);
    EXPECT_EQ(scene->FadeAlpha, 227);
    int updates = 1;
    while (changer.requests.empty() && updates < 200) {
        Step(On(0));
        ++updates;
    }
    // 227 falls by 12 a frame to -1 (19 more updates), then climbs by 4 past 255 (65 more).
    EXPECT_EQ(updates, 1 + 19 + 65);
    EXPECT_EQ(scene->FadeAlpha, 259);
}

TEST_F(FadeTest, HoldingSStopsTheMusicAndAsksForTheSoundRoom) {
    Construct();
    const platform::Handle music = TitleHandles.music;
    Step(kIdle);
    Step(kIdle, 1);
    EXPECT_EQ(changer.requests, std::vector<eScene>{eScene_Config});
    EXPECT_EQ(platform::SoundStatus(music), 0);

    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 2u);
    const auto stops = OfOp(passes[1], "stop_sound");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].Get("file"), "sound/pelmark_title.ogg");
}

TEST_F(FadeTest, SoundRoomWinsWhenTheFadeOutEndsWhileSIsHeld) {
    Construct();
    for (int i = 0; i < 16; ++i) Step(kIdle);
    Step(On(1));
    for (int update = 1; update <= 64; ++update) Step(On(update + 1));
    ASSERT_TRUE(changer.requests.empty());
    Step(On(66), 1);
    // Both are asked for; the manager keeps the last.
    EXPECT_EQ(changer.requests, (std::vector<eScene>{eScene_Game, eScene_Config}));
}

TEST_F(FadeTest, LeavingFreesTheTitlePicturesButLetsItsSoundsRunOn) {
    Construct();
    Step({60, 200, 1});  // a ripple: water and its echo playing
    const TitleAssets first = TitleHandles;
    ASSERT_NE(first.water, -1) << "needs the game's assets";
    Step(kIdle, 1);
    scene.reset();
    for (platform::Handle image : {first.backTile, first.logo, first.button, first.buttonPressed, first.credit,
                                   first.iris}) {
        int w = 0, h = 0;
        EXPECT_EQ(platform::GetImageSize(image, &w, &h), -1);
    }
    EXPECT_EQ(platform::SoundStatus(first.music), -1);
    EXPECT_EQ(platform::SoundStatus(first.water), 1);
    EXPECT_EQ(platform::SoundStatus(Ripples[0].echoSound), 1);

    // The next visit loads afresh and lets go of the last visit's sounds.
    Construct();
    EXPECT_EQ(platform::SoundStatus(first.water), -1);
    EXPECT_EQ(platform::SoundStatus(first.spread), -1);
    EXPECT_NE(platform::SoundStatus(TitleHandles.water), -1);
}

}  // namespace
}  // namespace menu_test
