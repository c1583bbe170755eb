// Click ripples: when they are made, what they are made of, how long they live.
#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "menu_scene_fixture.h"
#include "platform/random.h"
#include "platform/core/core_parts.h"
#include "platform/sound.h"

namespace menu_test {
namespace {

// Drives the title with presses away from the button and checks the ripple records and water
// sounds that result. The records sit in the global Ripples array, which outlives the scene, so
// tests can inspect them after a scene is destroyed or replaced. Sounds are checked through the
// trace after Finish, or through their handles while the platform still runs. Repeatable random
// values come from seeding the platform's source just before the press.
int ActiveRipples() {
    int n = 0;
    for (const Ripple& r : Ripples) n += r.active;
    return n;
}

using RippleTest = MenuSceneTest;

TEST_F(RippleTest, HoldingOffTheButtonTicksOnCounts1_9_17) {
    Construct();
    // Ripples start on counts 1, 9 and 17. Even the oldest is only 20 updates old at the end, so
    // all three are still active.
    for (int held = 1; held <= 20; ++held) Step({60, 200, held});
    EXPECT_EQ(ActiveRipples(), 3);

    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 20u);
    const std::set<std::string> pitches = {"11025", "22050", "44100", "88200"};
    for (int i = 0; i < 20; ++i) {
        const int held = i + 1;
        const auto plays = OfOp(passes[i], "play_sound");
        // The first pass also holds the title music's plays, so the water sounds are picked out by
        // file name.
        std::vector<TraceEvent> water;
        for (const auto& e : plays) {
            if (e.Get("file") == "sound/water.ogg") water.push_back(e);
        }
        if (held % 8 == 1) {
            // The ripple's own echo at its random pitch first, then the water sound itself.
            ASSERT_EQ(water.size(), 2u) << "count " << held;
            EXPECT_TRUE(pitches.count(water[0].Get("frequency"))) << water[0].Get("frequency");
            EXPECT_EQ(water[0].Get("type"), "once");
            EXPECT_FALSE(water[1].Has("frequency"));
            EXPECT_EQ(water[1].Get("type"), "once");
        } else {
            EXPECT_TRUE(water.empty()) << "count " << held;
        }
    }
}

TEST_F(RippleTest, RandomDrawsComeInTheirOrder) {
    Construct();
    // Replay the random source to know what the ripple must be made of.
    platform::detail::SeedRandom(99);
    // These calls must match the scene's own in order and bounds. One call more, less or moved
    // would shift the values after it.
    const int radius = platform::Random(16);
    const int colour = platform::Random(2);
    const int octave = platform::Random(3);
    int sat[4][4];
    for (auto& s : sat) {
        s[0] = platform::Random(400);
        s[1] = platform::Random(200);
        s[2] = platform::Random(16);
        s[3] = platform::Random(4);
    }
    // The replay has used up the sequence, so the same seed is set again right before the press.
    // Construct ran earlier and cannot disturb it.
    platform::detail::SeedRandom(99);
    Step({123, 456, 1});

    const Ripple& r = Ripples[0];
    ASSERT_TRUE(r.active);
    EXPECT_DOUBLE_EQ(r.age, 1.1);  // aged once before its first draw
    // A position is packed as x * 1000 + y, so (123, 456) becomes 123456.
    EXPECT_EQ(r.packedPos, 123456);
    EXPECT_EQ(r.discRadius, radius + 56);
    EXPECT_EQ(r.discColor, scene->RippleColors[colour]);
    for (int i = 0; i < 4; ++i) {
        // The offsets are added to the packed number. Draws of 250 and 50 mean 50 right and 50 up:
        // 123456 + 50000 - 50 = 173406.
        EXPECT_EQ(r.satellites[i].packedPos, 123456 + (sat[i][0] - 200) * 1000 + (sat[i][1] - 100)) << i;
        EXPECT_EQ(r.satellites[i].discRadius, sat[i][2] + 24) << i;
        EXPECT_EQ(r.satellites[i].showAge, sat[i][3] + 4) << i;
    }
    const auto passes = Finish();
    ASSERT_FALSE(passes.empty());
    const auto plays = OfOp(passes[0], "play_sound");
    bool sawEcho = false;
    for (const auto& e : plays) {
        if (e.Has("frequency")) {
            sawEcho = true;
            // 44100 >> 2 is 11025 and each octave doubles it, so octave 2 gives 44100.
            EXPECT_EQ(e.Get("frequency"), std::to_string(44100 >> 2 << octave));
        }
    }
    // Without this the loop would pass even if no echo had been played.
    EXPECT_TRUE(sawEcho);
}

TEST_F(RippleTest, RippleLivesFor58DrawsAndGoesInThe59thUpdate) {
    Construct();
    Step({60, 200, 1});
    // Age grows by a tenth per update: 1.1 to the 58th is about 251.6, still under 256, and the
    // 59th update takes it to about 276.8.
    for (int update = 2; update <= 58; ++update) Step({60, 200, 0});
    ASSERT_TRUE(Ripples[0].active);
    EXPECT_LT(Ripples[0].age, 256);  // still drawn with a positive alpha
    Step({60, 200, 0});
    EXPECT_FALSE(Ripples[0].active);
}

TEST_F(RippleTest, SeventeenthRippleIsNotMadeButWaterStillPlays) {
    Construct();
    // The release between presses brings the count back to 1, so each press makes a ripple. The 32
    // passes are fewer than a ripple's life, so the first is still active when the last is made.
    for (int i = 0; i < 16; ++i) {
        Step({20 + i * 5, 100, 1});
        Step({20 + i * 5, 100, 0});
    }
    ASSERT_EQ(ActiveRipples(), 16);
    Ripple before[kRippleCount];
    std::copy(std::begin(Ripples), std::end(Ripples), before);

    Step({400, 600, 1});
    for (int i = 0; i < kRippleCount; ++i) {
        EXPECT_EQ(Ripples[i].packedPos, before[i].packedPos) << i;
        EXPECT_EQ(Ripples[i].echoSound, before[i].echoSound) << i;
        // Exactly one more ageing step shows that the record was updated as usual and not
        // restarted by the extra press.
        EXPECT_DOUBLE_EQ(Ripples[i].age, before[i].age * 1.1) << i;
    }

    const auto passes = Finish();
    ASSERT_EQ(passes.size(), 33u);
    const auto plays = OfOp(passes.back(), "play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Get("file"), "sound/water.ogg");
    EXPECT_FALSE(plays[0].Has("frequency"));
}

TEST_F(RippleTest, EchoIsKeptAfterTheRippleFadesAndReleasedWhenTheRecordIsReused) {
    Construct();
    Step({60, 200, 1});
    const platform::Handle echo = Ripples[0].echoSound;
    // With a handle of -1 the status checks below would prove nothing.
    ASSERT_NE(echo, -1) << "needs sound/water.ogg in the test assets";
    // Sixty further updates go past the 59th, in which the ripple ends.
    for (int i = 0; i < 60; ++i) Step({60, 200, 0});
    ASSERT_FALSE(Ripples[0].active);
    EXPECT_NE(platform::SoundStatus(echo), -1);

    // The new ripple takes record 0 again, and only then is the old echo let go.
    Step({70, 210, 1});
    EXPECT_NE(Ripples[0].echoSound, echo);
    EXPECT_EQ(platform::SoundStatus(echo), -1);
}

TEST_F(RippleTest, ConstructionClearsOnlyTheActiveFlags) {
    Construct();
    Step({61, 202, 1});
    // A copy is needed because the global record is compared after a second scene has been
    // constructed.
    const Ripple first = Ripples[0];
    scene.reset();
    Construct();
    EXPECT_FALSE(Ripples[0].active);
    EXPECT_EQ(Ripples[0].packedPos, first.packedPos);
    EXPECT_EQ(Ripples[0].echoSound, first.echoSound);
    EXPECT_EQ(Ripples[0].satellites[3].packedPos, first.satellites[3].packedPos);
}

}  // namespace
}  // namespace menu_test
