// Replays: what the recorder writes plays back as the same input, and a file that is cut short,
// from a newer game or damaged is refused with the line it went wrong on.
#include "platform/harness/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/pass_driver.h"
#include "platform/core/core_parts.h"
#include "platform/core/replay_recorder.h"
#include "platform/harness/input_file.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

using platform::detail::ParseReplay;
using platform::detail::ReplayWriter;
using platform::detail::ScriptedInput;

struct Pass {
    int buttons;
    int x, y;
    int keyDown;  // one key code held, or -1
};

// A short session: pointer moves, a click, Escape held two passes, then nothing.
std::string Record(unsigned seed, const std::vector<Pass>& passes, ReplayWriter& writer) {
    std::string text = writer.Begin(seed);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        bool keys[256] = {};
        if (passes[i].keyDown >= 0) keys[passes[i].keyDown] = true;
        text += writer.Pass(static_cast<int>(i), keys, passes[i].buttons, passes[i].x, passes[i].y);
    }
    return text + writer.End(static_cast<long>(passes.size()));
}

const std::vector<Pass> kSession = {
    {0, 0, 0, -1},    {0, 240, 440, -1}, {1, 240, 440, -1}, {1, 250, 430, -1},
    {0, 250, 430, 1}, {0, -5, 700, 1},   {0, -5, 700, 88},  {0, -5, 700, -1},
};

TEST(Replay, WhatIsRecordedReadsBackPassForPass) {
    ReplayWriter writer;
    const std::string text = Record(4000000000u, kSession, writer);
    const auto replay = ParseReplay(text);
    ASSERT_TRUE(replay.ok) << replay.errorLine << ": " << replay.error << "\n" << text;
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "# pelmark replay 2 seed 4000000000 game " + std::string(platform::GameVersion()) + "\n");
    EXPECT_EQ(replay.format, 2);
    EXPECT_EQ(replay.game, platform::GameVersion());
    EXPECT_EQ(replay.seed, 4000000000u);
    EXPECT_EQ(replay.passes, static_cast<long>(kSession.size()));
    ScriptedInput input(replay.commands);
    for (std::size_t i = 0; i < kSession.size(); ++i) {
        input.AdvanceTo(static_cast<int>(i));
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(input.MouseButtons(), kSession[i].buttons);
        EXPECT_EQ(input.X(), kSession[i].x);
        EXPECT_EQ(input.Y(), kSession[i].y);
        for (int code : {1, 88}) EXPECT_EQ(input.KeyDown(code), kSession[i].keyDown == code);
    }
    // Only changes are written: eight passes, a handful of lines.
    EXPECT_NE(text.find("2 press left\n"), std::string::npos);
    EXPECT_NE(text.find("4 press escape\n"), std::string::npos);
    EXPECT_NE(text.find("6 press key:88\n"), std::string::npos);
    EXPECT_EQ(text.find("\n1 press"), std::string::npos);
}

TEST(Replay, APointerTheGameMovedIsNotWrittenAgain) {
    ReplayWriter writer;
    std::string text = writer.Begin(1);
    bool keys[256] = {};
    text += writer.Pass(0, keys, 0, 100, 100);
    writer.PointerSet(240, 320);  // the game put the pointer there; a replay does the same
    text += writer.Pass(1, keys, 0, 240, 320);
    text += writer.Pass(2, keys, 0, 241, 320);
    text += writer.End(3);
    EXPECT_EQ(text.find("1 mouse"), std::string::npos) << text;
    EXPECT_NE(text.find("2 mouse 241 320\n"), std::string::npos) << text;
}

TEST(Replay, RefusesWhatItCannotPlayWholly) {
    ReplayWriter writer;
    const std::string good = Record(7, kSession, writer);
    const std::size_t endLine = good.rfind("# end");
    const int lastLine = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    std::string flipped = good;
    flipped[good.find("press left") + 6] = 'r';  // "press right": still a good script line

    const struct {
        const char* name;
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"empty", "", 1, "not a replay"},
        {"a plain script", "0 mouse 1 1\n", 1, "not a replay"},
        {"newer format", "# pelmark replay 3 seed 1 game 9.0\n0 mouse 1 1\n# end 1 check 00000000\n", 1,
         "newer"},
        {"no game", "# pelmark replay 2 seed 1\n# end 0 check 00000000\n", 1, "seed N game VERSION"},
        {"a game that is no version", "# pelmark replay 2 seed 1 game 1/0\n# end 0 check 00000000\n", 1,
         "seed N game VERSION"},
        {"no version", "# pelmark replay x seed 1\n", 1, "format version"},
        {"no seed", "# pelmark replay 1 sed 1\n# end 0 check 00000000\n", 1, "damaged first line"},
        {"cut inside a line", good.substr(0, endLine + 4), lastLine, "truncated"},
        {"cut before the end line", good.substr(0, endLine), lastLine - 1, "truncated"},
        {"damaged end line", good.substr(0, endLine) + "# end many\n", lastLine, "damaged end line"},
        {"a changed line", flipped, lastLine, "check does not match"},
        {"text after the end", good + "0 press left\n", lastLine, "after the end line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replay = ParseReplay(c.text);
        EXPECT_FALSE(replay.ok);
        EXPECT_EQ(replay.errorLine, c.line);
        EXPECT_NE(replay.error.find(c.says), std::string::npos) << replay.error;
        EXPECT_TRUE(replay.commands.empty());
    }
}

// A replay of the first format, from before replays named their game, still plays.
TEST(Replay, AReplayOfTheFirstFormatStillReads) {
    const std::string body =
        "# pelmark replay 1 seed 2718281828\n0 mouse 240 440\n5 press left\n7 release left\n";
    char end[64];
    std::snprintf(end, sizeof end, "# end 9 check %08x\n", platform::detail::Fnv1a(body));
    const auto replay = ParseReplay(body + end);
    ASSERT_TRUE(replay.ok) << replay.errorLine << ": " << replay.error;
    EXPECT_EQ(replay.format, 1);
    EXPECT_EQ(replay.game, "");
    EXPECT_EQ(replay.seed, 2718281828u);
    EXPECT_EQ(replay.passes, 9);
    EXPECT_EQ(replay.commands.size(), 3u);
}

// A replay taken while the recording goes on (a game put on a board before the session ends) is
// whole, and up to its end line byte for byte the beginning of the recording finished later.
TEST(Replay, AReplayTakenMidRecordingIsABeginningOfTheWholeOne) {
    ReplayWriter writer;
    std::string text = writer.Begin(42);
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < kSession.size(); ++i) {
        taken.push_back(text + writer.EndNow(static_cast<long>(i)));
        bool keys[256] = {};
        if (kSession[i].keyDown >= 0) keys[kSession[i].keyDown] = true;
        text += writer.Pass(static_cast<int>(i), keys, kSession[i].buttons, kSession[i].x, kSession[i].y);
    }
    taken.push_back(text + writer.EndNow(static_cast<long>(kSession.size())));
    const std::string whole = text + writer.End(static_cast<long>(kSession.size()));
    EXPECT_EQ(taken.back(), whole);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE("taken after " + std::to_string(i) + " passes");
        const auto replay = ParseReplay(taken[i]);
        ASSERT_TRUE(replay.ok) << replay.errorLine << ": " << replay.error;
        EXPECT_EQ(replay.passes, static_cast<long>(i));
        const std::string body = taken[i].substr(0, taken[i].rfind("# end"));
        EXPECT_EQ(whole.compare(0, body.size(), body), 0);
    }
}

// A body line the script parser refuses, and one past the last pass, inside a file whose check
// matches (a recorder of another game, or a hand-made file with its check recomputed).
TEST(Replay, ABadBodyLineIsNamedEvenWhenTheCheckMatches) {
    const struct {
        const char* body;
        int line;
        const char* says;
    } cases[] = {
        {"0 mouse 1\n", 2, "'mouse' takes X and Y"},
        {"3 press left\n1 release left\n", 3, "frames must ascend"},
        {"5 press left\n", 2, "past the end"},
        {"# end 1 check 00000000\n0 press left\n", 2, "after the end line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string body = std::string("# pelmark replay 1 seed 3\n") + c.body;
        char end[64];
        std::snprintf(end, sizeof end, "# end 5 check %08x\n", platform::detail::Fnv1a(body));
        const auto replay = ParseReplay(body + end);
        EXPECT_FALSE(replay.ok);
        EXPECT_EQ(replay.errorLine, c.line);
        EXPECT_NE(replay.error.find(c.says), std::string::npos) << replay.error;
    }
}

// An input file is read and its faults worded in one place, for the programs and for a platform
// handed only the path: a replay there brings its seed, unless the start options give one.
TEST(Replay, AReplayGivenByItsPathPlaysWithItsOwnSeedUnlessOneIsGiven) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const std::string replayPath = (dir / ("pelmark-replay-" + tag + ".txt")).string();
    const std::string scriptPath = (dir / ("pelmark-script-" + tag + ".txt")).string();
    ReplayWriter writer;
    std::ofstream(replayPath) << Record(4242, kSession, writer);
    std::ofstream(scriptPath) << "0 mouse 1 1\n2 mouse 1\n";

    const auto draws = [](platform::StartOptions options) {
        options.dataDir = "/nonexistent/pelmark";
        PassDriver driver(options);
        EXPECT_TRUE(driver.Started()) << platform::StartError();
        std::vector<int> numbers;
        for (int i = 0; i < 8; ++i) numbers.push_back(platform::Random(1000000));
        return numbers;
    };
    platform::StartOptions seeded;
    seeded.seed = 4242;
    seeded.seedGiven = true;
    platform::StartOptions byPath;
    byPath.inputScript = replayPath;
    EXPECT_EQ(draws(byPath), draws(seeded)) << "the replay's own seed";
    platform::StartOptions given = byPath;
    given.seed = 1;
    given.seedGiven = true;
    platform::StartOptions one;
    one.seed = 1;
    one.seedGiven = true;
    EXPECT_EQ(draws(given), draws(one)) << "a seed given wins";

    const platform::InputFile replay = platform::ReadInputFile(replayPath, false);
    ASSERT_TRUE(replay.ok) << replay.error;
    EXPECT_TRUE(replay.replay);
    EXPECT_EQ(replay.seed, 4242u);
    EXPECT_EQ(replay.passes, static_cast<long>(kSession.size()));
    const struct {
        std::string path;
        bool replayOnly;
        std::string says;
    } refused[] = {
        {scriptPath, false, scriptPath + ":2: 'mouse' takes X and Y"},
        {scriptPath, true, scriptPath + ":1: not a replay"},
        {replayPath + ".missing", false, "cannot read " + replayPath + ".missing"},
    };
    for (const auto& c : refused) {
        const platform::InputFile file = platform::ReadInputFile(c.path, c.replayOnly);
        EXPECT_FALSE(file.ok);
        EXPECT_EQ(file.error.rfind(c.says, 0), 0u) << file.error;
        EXPECT_TRUE(file.commands.empty());
    }
    std::remove(replayPath.c_str());
    std::remove(scriptPath.c_str());
    platform::SetStartOptions({});
}

// A save in the middle of a session is the session up to that pass, and the recording goes on: a
// later save is longer, and the earlier one is its beginning up to the earlier end line.
TEST(Replay, SavesWhileRecordingAreTheSessionSoFar) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pelmark-replay-saves-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string error;
    ASSERT_TRUE(platform::detail::RecorderOpen((dir / "session.replay").string(), &error)) << error;
    platform::detail::RecorderBegin(77);
    EXPECT_FALSE(platform::detail::RecorderSaveSoFar((dir / "no-folder" / "x.replay").string()));
    std::vector<std::string> saves;
    for (std::size_t i = 0; i < kSession.size(); ++i) {
        bool keys[256] = {};
        if (kSession[i].keyDown >= 0) keys[kSession[i].keyDown] = true;
        platform::detail::RecordPass(keys, kSession[i].buttons, kSession[i].x, kSession[i].y);
        if (i == 2 || i == 5) {
            const auto file = dir / ("save-" + std::to_string(i) + ".replay");
            ASSERT_TRUE(platform::detail::RecorderSaveSoFar(file.string()));
            saves.push_back(read(file));
        }
    }
    ASSERT_TRUE(platform::detail::RecorderClose());
    saves.push_back(read(dir / "session.replay"));
    // The reader the page asks before it plays a file: the whole session plays, a cut one is named.
    EXPECT_EQ(platform::detail::ReplayFileProblem((dir / "session.replay").string()), "");
    std::ofstream(dir / "cut.replay", std::ios::binary)
        << saves.back().substr(0, saves.back().rfind("# end "));
    const std::string cut = platform::detail::ReplayFileProblem((dir / "cut.replay").string());
    EXPECT_EQ(cut.rfind("line ", 0), 0u) << cut;
    EXPECT_NE(cut.find("truncated"), std::string::npos) << cut;
    EXPECT_NE(platform::detail::ReplayFileProblem((dir / "none.replay").string()), "");
    std::filesystem::remove_all(dir);

    const long ends[] = {3, 6, static_cast<long>(kSession.size())};
    for (std::size_t k = 0; k < saves.size(); ++k) {
        const auto replay = ParseReplay(saves[k]);
        ASSERT_TRUE(replay.ok) << replay.errorLine << ": " << replay.error << "\n" << saves[k];
        EXPECT_EQ(replay.seed, 77u);
        EXPECT_EQ(replay.passes, ends[k]);
        if (k == 0) continue;
        EXPECT_NE(saves[k], saves[k - 1]);
        const std::string before = saves[k - 1].substr(0, saves[k - 1].rfind("# end "));
        EXPECT_EQ(saves[k].compare(0, before.size(), before), 0) << saves[k - 1] << "---\n" << saves[k];
    }
    // Without a recording there is nothing to save.
    EXPECT_FALSE(platform::detail::RecorderSaveSoFar((dir / "none.replay").string()));
}

// An input script made a replay by the game's own writer plays back as that script.
TEST(Replay, AScriptBecomesAReplayOfItsSeedAndLength) {
    for (const std::string script : {"0 mouse 10 20\n5 press left\n", "0 mouse 10 20\n5 press left"}) {
        const std::string text = platform::detail::ReplayOfScript(4000000000u, script, 90);
        const auto replay = ParseReplay(text);
        ASSERT_TRUE(replay.ok) << replay.errorLine << ": " << replay.error << "\n" << text;
        EXPECT_EQ(replay.seed, 4000000000u);
        EXPECT_EQ(replay.passes, 90);
        EXPECT_EQ(replay.commands.size(), 2u);
    }
}

}  // namespace
