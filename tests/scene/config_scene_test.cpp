// The sound room: selection, the idle/playing states, leaving, and its texts and fonts.
#include "scene/config_scene.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "result_scene_harness.h"
#include "sound_room_fixture.h"

namespace {

using rooms::Input;
using rooms::Session;
using sound_room::NoSoundData;
using sound_room::Room;
using sound_room::RoomRun;

constexpr int kUp = platform::key::kUp;
constexpr int kDown = platform::key::kDown;
constexpr int kEnter = platform::key::kEnter;
constexpr int kEscape = platform::key::kEscape;

// Collects the file of each event of one kind over all frames, in trace order and with repeats
// kept, so comparing the whole list checks how often and in what order tracks were started or
// stopped.
std::vector<std::string> PlayedFiles(const std::vector<rooms::TraceLine>& trace, const std::string& op) {
    std::vector<std::string> files;
    for (const auto& line : trace) {
        for (const auto& e : line.events) {
            if (e["op"] == op) files.push_back(e["file"]);
        }
    }
    return files;
}

// The marker beside the list is recognised only by being drawn at x 35. The result joins its text
// and its y, as in "→@350" for the second track; a frame with no text at that x gives an empty
// string, which matches no expected marker.
std::string Cursor(const std::vector<rooms::TraceLine>& trace, int frame) {
    for (const auto& e : rooms::EventsOf(trace, frame, "draw_text")) {
        if (e.Int("x") == 35) return e["text"] + "@" + e["y"];
    }
    return "";
}

struct SelectCase {
    const char* name;
    int downsFirst;         // taps of Down before the frame under test
    std::vector<int> keys;  // keys down together in that frame
    // Index of the selected track after that frame, counted from 0.
    int expected;
};

// With both keys down, the results at the ends fix the order. At track 0, up is held at the limit
// and down then gives 1; down first would end at 0. At track 4, up gives 3 and down returns to 4;
// down first would end at 3.
TEST(SoundRoom, SelectionMovesUpBeforeDownWithinItsLimits) {
    const SelectCase cases[] = {
        {"up at the first track", 0, {kUp}, 0},
        {"down at the last track", 4, {kDown}, 4},
        {"down from the first", 0, {kDown}, 1},
        {"up from the last", 4, {kUp}, 3},
        {"up and down at the first", 0, {kUp, kDown}, 1},
        {"up and down in the middle", 2, {kUp, kDown}, 2},
        {"up and down at the last", 4, {kUp, kDown}, 4},
        {"keypad enter", 2, {platform::key::kKeypadEnter}, 2},
    };
    for (const SelectCase& c : cases) {
        RoomRun run(std::string("room_select"), NoSoundData());
        for (int i = 0; i < c.downsFirst; ++i) run.Tap(kDown);
        ASSERT_EQ(run.room->Selected(), c.downsFirst) << c.name;
        run.Keys(c.keys);
        EXPECT_EQ(run.room->Selected(), c.expected) << c.name;
        // Checked straight after the press, because without sound data a started track counts as
        // playing for a single frame. This is what shows that keypad enter does not start one.
        EXPECT_FALSE(run.room->Playing()) << c.name;
        // Held keys move nothing further.
        run.Keys(c.keys).Keys(c.keys);
        EXPECT_EQ(run.room->Selected(), c.expected) << c.name;
        const auto trace = run.Finish();
        EXPECT_TRUE(PlayedFiles(trace, "play_sound").empty()) << c.name;
        EXPECT_TRUE(run.session.requests.empty()) << c.name;
    }
}

// The move is applied before Enter is looked at: from index 2, up with Enter plays track 1 and
// down with Enter plays track 3, and track 2 is never started.
TEST(SoundRoom, MoveAndEnterInOneFrameStartTheNewlySelectedTrack) {
    for (int key : {kUp, kDown}) {
        RoomRun run("room_move_enter");
        run.Tap(kDown).Tap(kDown);  // third track
        run.Keys({key, kEnter});
        const int expected = key == kUp ? 1 : 3;
        EXPECT_EQ(run.room->Selected(), expected);
        EXPECT_TRUE(run.room->Playing());
        EXPECT_EQ(platform::SoundStatus(run.room->Track(expected)), 1);
        const auto trace = run.Finish();
        EXPECT_EQ(PlayedFiles(trace, "play_sound"), std::vector<std::string>{TrackFiles[expected]});
    }
}

TEST(SoundRoom, EnterPlaysStopsAndPlaysAgainWhileHeldEnterDoesNothing) {
    RoomRun run("room_enter_enter_enter");
    run.Tap(kDown);
    const int track = run.room->Track(1);
    run.Keys({kEnter});
    EXPECT_TRUE(run.room->Playing());
    EXPECT_EQ(platform::SoundStatus(track), 1);
    for (int i = 0; i < 5; ++i) run.Keys({kEnter});  // held: no stop, no restart
    EXPECT_TRUE(run.room->Playing());
    EXPECT_EQ(platform::SoundStatus(track), 1);
    run.Keys({kUp}).Keys({kDown}).Release();  // ignored while playing
    EXPECT_EQ(run.room->Selected(), 1);
    run.Keys({kEnter});  // second press: stop, and the same update finds it stopped
    EXPECT_FALSE(run.room->Playing());
    EXPECT_EQ(platform::SoundStatus(track), 0);
    // After Keys, the session's frame is the one just run, so it has to be saved before Release
    // moves on.
    const int stopFrame = run.session.frame;
    run.Release().Keys({kEnter});  // third press: from the start again
    EXPECT_TRUE(run.room->Playing());
    EXPECT_EQ(platform::SoundStatus(track), 1);
    const auto trace = run.Finish();
    // Two starts and one stop: the five held frames added neither, and the third press started the
    // file anew.
    EXPECT_EQ(PlayedFiles(trace, "play_sound"), (std::vector<std::string>{TrackFiles[1], TrackFiles[1]}));
    EXPECT_EQ(PlayedFiles(trace, "stop_sound"), std::vector<std::string>{TrackFiles[1]});
    EXPECT_EQ(Cursor(trace, stopFrame), "→@350");
}

TEST(SoundRoom, TrackEndingByItselfBringsTheArrowBackAndFreesTheKeys) {
    RoomRun run("room_track_ends");
    run.Keys({kEnter});
    const int started = run.session.frame;
    int stoppedFrame = -1;
    // The limit of 1800 updates makes a track that never ends fail the assertion below, with
    // stoppedFrame still -1, instead of looping for ever.
    for (int i = 0; i < 60 * 30 && stoppedFrame < 0; ++i) {
        run.Release();
        if (!run.room->Playing()) stoppedFrame = run.session.frame;
    }
    // More than one frame after the start, since a track that failed to load also stops on the
    // next frame. It also keeps stoppedFrame - 1 apart from the starting frame, so the two note
    // checks below look at different frames.
    ASSERT_GT(stoppedFrame, started + 1) << "the short track never ended";
    EXPECT_EQ(platform::SoundStatus(run.room->Track(0)), 0);
    run.Keys({kDown});
    EXPECT_EQ(run.room->Selected(), 1);
    const auto trace = run.Finish();
    EXPECT_EQ(Cursor(trace, started), "♪@300");
    EXPECT_EQ(Cursor(trace, stoppedFrame - 1), "♪@300");
    EXPECT_EQ(Cursor(trace, stoppedFrame), "→@300");
    // No stop was issued: the room noticed by itself that the sound had ended.
    EXPECT_TRUE(PlayedFiles(trace, "stop_sound").empty());
}

// Enter sets the playing state even when the track's handle is invalid, and the next update finds
// nothing sounding and clears it. Enter is still down in that second frame, but a held key is no
// new press, so the state is not set again.
TEST(SoundRoom, MissingTrackShowsTheNoteForOneFrame) {
    RoomRun run("room_missing_track", NoSoundData());
    EXPECT_EQ(run.room->Track(0), platform::kInvalidHandle);
    run.Keys({kEnter});
    const int pressed = run.session.frame;
    EXPECT_TRUE(run.room->Playing());
    run.Keys({kEnter});
    EXPECT_FALSE(run.room->Playing());
    const auto trace = run.Finish();
    EXPECT_EQ(Cursor(trace, pressed), "♪@300");
    EXPECT_EQ(Cursor(trace, pressed + 1), "→@300");
}

TEST(SoundRoom, EscapeWhilePlayingStopsTheTrackAndAsksForTheTitle) {
    RoomRun run("room_escape");
    run.Tap(kDown).Tap(kDown).Keys({kEnter}).Release();
    ASSERT_EQ(platform::SoundStatus(run.room->Track(2)), 1);
    run.Keys({kEscape});
    const int escaped = run.session.frame;
    EXPECT_EQ(platform::SoundStatus(run.room->Track(2)), 0);
    // Exactly one request, made in the same frame as the key press, and the trace below must show
    // the stop in that frame too.
    ASSERT_EQ(run.session.requests.size(), 1u);
    EXPECT_EQ(run.session.requests[0], std::make_pair(escaped, eScene_Menu));
    const auto trace = run.Finish();
    const auto stops = rooms::EventsOf(trace, escaped, "stop_sound");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["file"], TrackFiles[2]);
}

TEST(SoundRoom, LeavingFreesTheTracksAndFonts) {
    RoomRun run("room_frees");
    std::vector<int> handles;
    for (int i = 0; i < CConfigScene::kTrackCount; ++i) {
        ASSERT_NE(run.room->Track(i), platform::kInvalidHandle);
        // The handles and both fonts are copied out first, because the room that hands them out is
        // destroyed before they are checked.
        handles.push_back(run.room->Track(i));
    }
    const int titleFont = run.room->TitleFont();
    const int listFont = run.room->ListFont();
    run.room.reset();
    // A status of -1 means the handle is no longer known, unlike 0, which a loaded but stopped
    // track gives.
    for (int h : handles) EXPECT_EQ(platform::SoundStatus(h), -1);
    // Releasing again must fail, which shows that the room had already released the font.
    EXPECT_EQ(platform::ReleaseHandle(titleFont), -1);
    EXPECT_EQ(platform::ReleaseHandle(listFont), -1);
    run.session.Finish();
}

// Shift-JIS bytes of a UTF-8 text; -1 when it does not convert.
int ShiftJisLength(const char* utf8) {
    iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char in[128], out[128];
    std::strncpy(in, utf8, sizeof in - 1);
    // strncpy writes no terminator when the text fills the space it is given, and strlen below
    // needs one.
    in[sizeof in - 1] = '\0';
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = std::strlen(in), outLeft = sizeof out;
    // iconv moves the pointers and counts down the bytes left, so the converted length is the size
    // of out less what remains of it. Its return value serves only to tell failure.
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    return r == static_cast<std::size_t>(-1) ? -1 : static_cast<int>(sizeof out - outLeft);
}

TEST(SoundRoomText, EveryTitleLineIs38BytesInShiftJisWithItsRunOfSpaces) {
    // One expected run per track, in track order; the spaces are part of the 38 bytes.
    const int spaces[] = {12, 12, 6, 10, 10};
    for (int i = 0; i < CConfigScene::kTrackCount; ++i) {
        EXPECT_EQ(ShiftJisLength(TrackTitles[i]), 38) << TrackTitles[i];
        const std::string line = TrackTitles[i];
        const std::size_t credit = line.find("作:");
        ASSERT_NE(credit, std::string::npos);
        // Counts the spaces directly before the credit: with the credit at byte 5 and the last
        // other character ending at byte 1, the run is 5 - 1 - 1 = 3.
        const std::size_t run = credit - line.find_last_not_of(' ', credit - 1) - 1;
        EXPECT_EQ(static_cast<int>(run), spaces[i]) << TrackTitles[i];
    }
    // Compared byte by byte: the first letter takes two bytes, so an ASCII M typed in its place
    // would look alike and fail here.
    EXPECT_STREQ(ListFontFace, "\xD0\x9C\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D");  // М Ｓ space 明 朝
}

}  // namespace
