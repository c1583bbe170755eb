// The result screen: drum roll, the reveal at frame 141, the child cheer for a full clear, and
// the ways back to the title.
#include "scene/result_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "result_scene_harness.h"
#include "scene/game_scene.h"

namespace {

using rooms::Input;
using rooms::ResultRun;
using rooms::Session;
using rooms::StartResult;

constexpr int kEscape = platform::key::kEscape;
constexpr const char* kMusic = "sound/pelmark_title2.ogg";

// Names come back in draw order with repeats kept, so front() is the bottom picture and back() the
// top one. The trace has to come from Session::Finish().
std::vector<std::string> DrawnFiles(const std::vector<rooms::TraceLine>& trace, int frame) {
    std::vector<std::string> files;
    for (const auto& e : rooms::EventsOf(trace, frame, "draw_image")) files.push_back(e["file"]);
    return files;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// One outcome of a game. badgeXs is compared as a whole vector, so it gives the number of badges
// and their left-to-right draw order as well as their positions.
struct RevealCase {
    int cleared;
    const char* headline;
    std::vector<int> badgeXs;
    const char* rank;  // nullptr: no rank
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. It has to
// stay in the namespace of RevealCase, or the parameter is no longer printed this way.
void PrintTo(const RevealCase& c, std::ostream* os) {
    *os << c.cleared << " missions cleared";
}

class ResultReveal : public ::testing::TestWithParam<RevealCase> {};

TEST_P(ResultReveal, ShowsHeadlineBadgesAndRankFromFrame141WithTheirSounds) {
    const RevealCase& c = GetParam();
    // The count is a global that outlives a test, so each test here sets its own value before it
    // builds the scene.
    ClearedMissions = c.cleared;
    // The name becomes part of the trace file's path; adding the count gives each case its own
    // file.
    Session session("result_reveal_" + std::to_string(c.cleared));
    ASSERT_TRUE(session.Started());
    ResultRun run = StartResult(session);
    // StartResult has already run frame 1, so the loop begins at 2. Ending at 160 takes the run
    // past the cheer in frame 156.
    for (int n = 2; n <= 160; ++n) session.Pass(*run.scene);
    // The scene goes first, while the platform that Finish() shuts down is still up.
    run.scene.reset();
    const auto trace = session.Finish();
    const int f1 = run.first;

    // Frame 1: music looping at half volume and the drum roll, nothing else.
    const auto sounds = rooms::EventsOf(trace, f1, "play_sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["file"], kMusic);
    EXPECT_EQ(sounds[0]["type"], "loop");
    EXPECT_EQ(sounds[0].Int("volume"), 127);
    EXPECT_EQ(sounds[1]["file"], "sound/drumroll.ogg");
    EXPECT_EQ(sounds[1]["type"], "once");

    EXPECT_EQ(rooms::FramesWith(trace, "play_sound", "sound/dan.ogg"), std::vector<int>{f1 + 140});
    // Trace frame f1 + 155 is scene frame 156, 15 frames after the reveal. With fewer than three
    // clears the expected list is empty, so a cheer in any pass fails the test.
    const std::vector<int> cheer = c.cleared == 3 ? std::vector<int>{f1 + 155} : std::vector<int>{};
    EXPECT_EQ(rooms::FramesWith(trace, "play_sound", "sound/child.ogg"), cheer);
    EXPECT_TRUE(rooms::FramesWith(trace, "stop_sound", kMusic).empty());

    // Frame 140 still hides the result; frame 141 shows all of it at once.
    const auto before = DrawnFiles(trace, f1 + 139);
    EXPECT_TRUE(Has(before, "pic/result_title.png"));
    EXPECT_FALSE(Has(before, "pic/result_failed.png"));
    EXPECT_FALSE(Has(before, "pic/result_success.png"));

    const auto draws = rooms::EventsOf(trace, f1 + 140, "draw_image");
    std::vector<int> badgeXs;
    std::vector<std::string> ranks, headlines;
    for (const auto& e : draws) {
        const std::string& f = e["file"];
        if (f == "pic/result_30.png" || f == "pic/result_70.png" || f == "pic/result_100.png") {
            EXPECT_EQ(e.Int("y"), 350);
            badgeXs.push_back(e.Int("x"));
        }
        // A search from position 0 can match only at the start of the name, which makes this a
        // prefix test covering the A, B and C pictures alike.
        if (f.rfind("pic/result_rank", 0) == 0) {
            ranks.push_back(f);
            EXPECT_EQ(e.Int("x"), 240);
            EXPECT_EQ(e.Int("y"), 450);
        }
        if (f == "pic/result_failed.png" || f == "pic/result_success.png") {
            headlines.push_back(f);
            EXPECT_EQ(e.Int("y"), 255);
        }
    }
    EXPECT_EQ(headlines, std::vector<std::string>{c.headline});
    EXPECT_EQ(badgeXs, c.badgeXs);
    // A null rank turns into an empty list, so drawing any rank picture after a game without
    // clears is a failure.
    EXPECT_EQ(ranks, c.rank ? std::vector<std::string>{c.rank} : std::vector<std::string>{});
    EXPECT_TRUE(session.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ClearedMissions, ResultReveal,
    ::testing::Values(RevealCase{0, "pic/result_failed.png", {}, nullptr},
                      RevealCase{1, "pic/result_success.png", {150}, "pic/result_rankC.png"},
                      RevealCase{2, "pic/result_success.png", {150, 240}, "pic/result_rankB.png"},
                      RevealCase{3, "pic/result_success.png", {150, 240, 330}, "pic/result_rankA.png"}),
    [](const auto& info) { return "Cleared" + std::to_string(info.param.cleared); });

TEST(ResultScene, DrawsTheWallHalfSeeThroughOverTheBackdrop) {
    ClearedMissions = 0;
    Session session("result_wall");
    ASSERT_TRUE(session.Started());
    ResultRun run = StartResult(session);
    run.scene.reset();
    const auto trace = session.Finish();
    const auto files = DrawnFiles(trace, run.first);
    // Four entries make the indexing below valid and keep back() apart from the first three. The
    // pointer rests at 0, 0, off the button, hence its plain picture.
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(files[0], "pic/back.png");
    EXPECT_EQ(files[1], "pic/result_wall.png");
    EXPECT_EQ(files[2], "pic/result_title.png");
    EXPECT_EQ(files.back(), "pic/result_button.png");
}

struct ButtonCase {
    int x, y;
    bool inside;
};

// The hits are 90 < x < 390 and 520 < y < 590. Each edge is tried with the other coordinate well
// inside: x = 90 misses and 91 hits, y = 590 misses and 589 hits.
TEST(ResultScene, ButtonHitAreaIsOpenOnAllFourEdges) {
    const ButtonCase cases[] = {
        {90, 555, false}, {390, 555, false}, {240, 520, false}, {240, 590, false}, {91, 555, true},
        {389, 555, true}, {240, 521, true},  {240, 589, true},  {-5, -40, false},  {240, 560, true},
    };
    ClearedMissions = 1;
    Session session("result_button_edges");
    ASSERT_TRUE(session.Started());
    // Trace frames of a case's two passes. They are kept because all cases share one session,
    // whose trace is read after the last of them.
    struct Seen {
        int hover, held;
    };
    std::vector<Seen> frames;
    for (const ButtonCase& c : cases) {
        // Drops the request of the case before, which would otherwise count as an answer to this
        // click.
        session.requests.clear();
        // This pass has the button up, which also ends the press of the previous case, so the next
        // pass is a fresh click.
        ResultRun run = StartResult(session, Input{{}, false, c.x, c.y});  // pointer only
        const int hover = session.frame;
        session.Pass(*run.scene, Input{{}, true, c.x, c.y});  // then the left button goes down
        frames.push_back({hover, session.frame});
        const bool asked = !session.requests.empty();
        EXPECT_EQ(asked, c.inside) << c.x << "," << c.y;
        if (asked) {
            EXPECT_EQ(session.requests.back(), std::make_pair(session.frame, eScene_Menu));
        }
        run.scene.reset();
    }
    const auto trace = session.Finish();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ButtonCase& c = cases[i];
        const auto hover = DrawnFiles(trace, frames[i].hover);
        const auto held = DrawnFiles(trace, frames[i].held);
        // The button is the last picture drawn, so back() shows which of its three states was
        // chosen.
        EXPECT_EQ(hover.back(), c.inside ? "pic/result_button_mouse.png" : "pic/result_button.png")
            << c.x << "," << c.y;
        EXPECT_EQ(held.back(), c.inside ? "pic/result_button_click.png" : "pic/result_button.png")
            << c.x << "," << c.y;
    }
    // Every return stops the music once, and no edge case touches it.
    EXPECT_EQ(rooms::FramesWith(trace, "stop_sound", kMusic).size(),
              static_cast<std::size_t>(std::count_if(std::begin(cases), std::end(cases),
                                                     [](const ButtonCase& b) { return b.inside; })));
}

TEST(ResultScene, ButtonHeldSinceBeforeTheSceneReturnsInItsFirstFrame) {
    ClearedMissions = 2;
    Session session("result_held_before");
    ASSERT_TRUE(session.Started());
    // Set right before the first pass, which counts on from 57 because the button is down. The
    // scene therefore sees a long-held button and not a new press, and must still react.
    MouseButtonFrames[0] = 57;  // held all through the end of the game
    ResultRun run = StartResult(session, Input{{}, true, 240, 560});
    ASSERT_EQ(session.requests.size(), 1u);
    EXPECT_EQ(session.requests[0], std::make_pair(run.first, eScene_Menu));
    run.scene.reset();
    const auto trace = session.Finish();
    EXPECT_EQ(rooms::FramesWith(trace, "stop_sound", kMusic), std::vector<int>{run.first});
}

TEST(ResultScene, EscapeReturnsAtAnyFrameStoppingOnlyTheMusic) {
    // A full clear is needed for the cheer to start in frame 156, one of the frames tried below.
    ClearedMissions = 3;
    // The first two frames, the reveal with its dan.ogg, and the cheer: in the last two another
    // sound starts in the very frame of the escape and must not be stopped.
    for (int at : {1, 2, 141, 156}) {
        Session session("result_escape_" + std::to_string(at));
        ASSERT_TRUE(session.Started());
        // Frame 1 runs inside StartResult, so an escape in that frame has to be passed in here;
        // the loop below then does nothing.
        ResultRun run = StartResult(session, at == 1 ? Input{{kEscape}} : Input{});
        for (int n = 2; n <= at; ++n) session.Pass(*run.scene, n == at ? Input{{kEscape}} : Input{});
        const int escapeFrame = run.first + at - 1;
        ASSERT_FALSE(session.requests.empty()) << at;
        // The escape frame is the last one run, so a first request from it also proves that none
        // came earlier.
        EXPECT_EQ(session.requests.front(), std::make_pair(escapeFrame, eScene_Menu)) << at;
        run.scene.reset();
        const auto trace = session.Finish();
        const auto stops = rooms::EventsOf(trace, escapeFrame, "stop_sound");
        ASSERT_EQ(stops.size(), 1u) << at;
        EXPECT_EQ(stops[0]["file"], kMusic);
    }
}

}  // namespace
