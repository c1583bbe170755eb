// The board's readers of untrusted text: request bodies, names, and what a verifier child says.
#include <gtest/gtest.h>

#include "scores/json.h"
#include "scores/names.h"
#include "scores/replay_outcome.h"
#include "scores/store.h"
#include "scores/verifier_process.h"

namespace {

using namespace scores;

// The table only asks whether a text parses. The object read after it shows where the values go:
// strings are decoded into one map, while a number is kept in another as the text it was written
// in. A repeated key fails the whole object, so neither of two values silently wins.
TEST(ScoresJson, ReadsFlatObjectsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"name": "Zo\u00e9", "n": -1.5e3, "t": true, "x": null, "o": {"a": [1, 2]}})", true},
        {R"({})", true},
        {R"({"a": "\ud83d\ude00"})", true},
        {R"({"a": "\ud83d"})", false},  // a lone surrogate
        {R"({"a": 01})", false},
        {R"({"a": "b",})", false},
        {R"({"a": "b"} {})", false},
        {R"({"a": "b", "a": "c"})", false},
        {"{\"a\": \"\x01\"}", false},
        {R"([1])", false},
        {R"({"a": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]})", false},  // deeper than 16
        {"", false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a message shown on failure can't be left over from an
        // earlier text.
        std::string error;
        EXPECT_EQ(json::ParseObject(c.text, &error).has_value(), c.ok) << c.text << " " << error;
    }
    std::string error;
    const auto o = json::ParseObject(R"({"name": "Zo\u00e9", "run": 12})", &error);
    // Stops the test here if parsing failed, since the lines below dereference the result.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->strings.at("name"), "Zo\xc3\xa9");
    // Compared with the text "12", not the number: the caller has to convert it and check its
    // range.
    EXPECT_EQ(o->others.at("run"), "12");
    EXPECT_EQ(json::Quote("a\"b\\\n\x01"), "\"a\\\"b\\\\\\n\\u0001\"");
}

// A checked name has two forms: shown, which is trimmed and composed but keeps its case, and key,
// which is folded so that spellings of one name compare equal. The length limit lies between the
// 20 letters accepted and the 21 refused. Inner spaces are allowed, but a tab is not.
TEST(ScoresNames, LettersOfAnyScriptFoldedForUniqueness) {
    struct Case {
        const char* raw;
        const char* shown;  // nullptr: refused
    } cases[] = {
        {"  Zo\xc3\xa9 ", "Zo\xc3\xa9"},
        {"Zoe\xcc\x81", "Zo\xc3\xa9"},  // decomposed: the same name, composed
        {"\xe5\x90\x8d\xe5\x89\x8d-x_1 2", "\xe5\x90\x8d\xe5\x89\x8d-x_1 2"},
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrstu", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"a.b", nullptr},
        {"a\tb", nullptr},
        {"\xff", nullptr},
        {"\xf0\x9f\x98\x80", nullptr},  // an emoji is no letter
    };
    for (const Case& c : cases) {
        std::string error;
        const auto name = CheckName(c.raw, &error);
        if (c.shown == nullptr) {
            EXPECT_FALSE(name) << c.raw;
        } else {
            ASSERT_TRUE(name) << c.raw << ": " << error;
            EXPECT_EQ(name->shown, c.shown);
        }
    }
    std::string error;
    // Upper and lower case must fold alike outside ASCII too, here É and é.
    EXPECT_EQ(CheckName("ZO\xc3\x89", &error)->key, CheckName("zo\xc3\xa9", &error)->key);
    // The sharp s folds to two letters, so both spellings share one key. The literal is split
    // because a hex escape takes every hex digit that follows, and the e would otherwise be read
    // as part of \x9f.
    EXPECT_EQ(CheckName("Stra\xc3\x9f"
                        "e",
                        &error)
                  ->key,
              CheckName("STRASSE", &error)->key);
}

// Builds one trace line for one pass. The events text is pasted between the brackets as it stands,
// so the caller puts the comma between two events; the default gives an empty list.
std::string Trace(int frame, const char* scene, const char* events = "") {
    return std::string("{\"frame\":") + std::to_string(frame) + ",\"scene\":\"" + scene + "\",\"events\":[" +
           events + "]}";
}
constexpr const char* kClear =
    R"({"op":"play_sound","file":"sound/youmakepelmark!!.ogg","type":"once","volume":255})";
constexpr const char* kEnd = R"({"op":"play_sound","file":"sound/gameend.ogg","type":"once","volume":255})";

// A game is an unbroken run of CGameScene passes. Frames 1 to 3 make the first and 5 to 7 the
// second, so each has 3 passes, and the menu and result frames count towards neither.
TEST(ScoresOutcome, TraceGamesAndTheirClears) {
    auto reader = MakeOutcomeReader(OutcomeFormat::Trace);
    std::vector<std::string> lines = {Trace(0, "CMenuScene"),        Trace(1, "CGameScene"),
                                      Trace(2, "CGameScene"),        Trace(3, "CGameScene", kClear),
                                      Trace(4, "CResultScene"),      Trace(5, "CGameScene"),
                                      Trace(6, "CGameScene", kClear)};
    // The third clear ends the game in its own update: all three are cleared whatever came before.
    lines.push_back(Trace(7, "CGameScene", (std::string(kClear) + "," + kEnd).c_str()));
    for (const std::string& l : lines) ASSERT_TRUE(reader->Line(l)) << l;
    const Outcome o = reader->Finish();
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.games.size(), 2u);
    EXPECT_EQ(o.games[0].cleared, 1);
    EXPECT_EQ(o.games[0].passes, 3);
    // Only frames 6 and 7 carry a clear sound in this game, yet the count is 3, because the end
    // sound comes with the clear in frame 7.
    EXPECT_EQ(o.games[1].cleared, 3);
    EXPECT_EQ(o.games[1].passes, 3);
    EXPECT_EQ(o.Best().cleared, 3);
    // Each game is written as its clears, then its passes, with semicolons between games.
    EXPECT_EQ(o.GamesText(), "1 3;3 3");

    // A new reader is needed, since a reader remembers the last frame: after 0 it expects 1, so 2
    // is refused.
    auto gap = MakeOutcomeReader(OutcomeFormat::Trace);
    EXPECT_TRUE(gap->Line(Trace(0, "CMenuScene")));
    EXPECT_FALSE(gap->Line(Trace(2, "CMenuScene"))) << "a pass missing from the trace";
    EXPECT_FALSE(MakeOutcomeReader(OutcomeFormat::Trace)->Line("garbage"));
}

// Input can fail at two points: a line may be refused as it is read, or every line may pass and
// Finish still report failure, as when the end line never comes. In the first case both games have
// 2 clears, and the one with 800 passes beats the one with 900.
TEST(ScoresOutcome, LinesFormat) {
    struct Case {
        std::vector<const char*> lines;
        bool readable;  // every line accepted
        bool ok;
        int cleared;
        long passes;
    } cases[] = {
        {{"game 1 cleared 2 passes 900 clears 400,900 ended result",
          "game 2 cleared 2 passes 800 clears 300,800 ended result", "end passes 9000 games 2"},
         true,
         true,
         2,
         800},
        {{"game 1 cleared 0 passes 0 clears - ended title", "end passes 700 games 1"}, true, true, 0, 0},
        {{"end passes 300 games 0"}, true, true, 0, 0},  // a session that never played
        {{"game 2 cleared 1 passes 5 clears 5 ended result"}, false, false, 0, 0},  // games from 1, in order
        {{"game 1 cleared 4 passes 5 clears 1,2,3,5 ended result"}, false, false, 0, 0},  // three at most
        {{"game 1 cleared 1 passes 0 clears 0 ended result"}, false, false, 0, 0},  // a clear takes a pass
        {{"game 1 cleared 1 passes 9 clears - ended result"}, false, false, 0, 0},  // a clear is named
        {{"game 1 cleared 1 passes 9 clears 9 ended lost"}, false, false, 0, 0},    // an end it has not
        {{"game 1 cleared 0 passes 0 clears - ended title", "end passes 700 games 2"}, false, false, 0, 0},
        {{"end passes 9 games 0", "game 1 cleared 1 passes 9 clears 9 ended result"}, false, false, 0, 0},
        {{"game 1 cleared 1 passes 9 clears 9 ended running"}, true, false, 0, 0},  // no end line
        {{"game 1 cleared 2 passes 900"}, false, false, 0, 0},  // the short form is not the game's
        {{"hello"}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto reader = MakeOutcomeReader(OutcomeFormat::Lines);
        bool readable = true;
        // Once a line is refused, the && keeps the later ones from reaching the reader.
        for (const char* l : c.lines) readable = readable && reader->Line(l);
        EXPECT_EQ(readable, c.readable) << c.lines[0];
        // Finish is called only when every line was accepted, so the last three columns of a
        // refused case are never compared.
        if (!readable) continue;
        const Outcome o = reader->Finish();
        EXPECT_EQ(o.ok, c.ok) << c.lines[0];
        // Without an end line the best game counts 0 clears, although the line that was read names
        // 1.
        EXPECT_EQ(o.Best().cleared, c.cleared) << c.lines[0];
        EXPECT_EQ(o.Best().passes, c.passes) << c.lines[0];
    }
}

// A refusing verifier's last line on stderr is the run's reason, told the same from either of the
// game's programs (pelmark-verify by default, pelmark-headless through --game).
TEST(ScoresVerifier, ReasonOfARefusalFromEitherProgram) {
    const struct {
        const char* said;
        int exit;
        const char* reason;
    } cases[] = {
        {"pelmark-verify: standard input:3: the check does not match", 2, "line 3: the check does not match"},
        {"pelmark-headless: standard input:3: the check does not match", 2,
         "line 3: the check does not match"},
        {"pelmark-headless: /dev/stdin:7: truncated", 2, "line 7: truncated"},
        {"pelmark-verify: cannot verify: the replay was recorded by pelmark 0.9.0, this is pelmark 1.0.0", 1,
         "the replay was recorded by pelmark 0.9.0, this is pelmark 1.0.0"},
        {"pelmark-verify: something else", 1, "pelmark-verify: something else"},
        {"", 1, "the re-play failed (exit 1)"},
    };
    // A shell plays the verifier. It reads its input to the end, writes the case's text to stderr
    // and exits with the case's code. The text arrives as $0 and is printed through %s, so nothing
    // in it is taken as script or format. With empty text the reason has to be made from the exit
    // code.
    for (const auto& c : cases) {
        VerifierConfig config;
        config.format = OutcomeFormat::Lines;
        config.command = {
            "/bin/sh", "-c",
            std::string("cat >/dev/null; printf '%s\\n' \"$0\" >&2; exit ") + std::to_string(c.exit), c.said};
        const Verdict verdict = VerifyInChild("# a replay\n", config, nullptr);
        EXPECT_FALSE(verdict.interrupted) << c.said;
        EXPECT_FALSE(verdict.outcome.ok) << c.said;
        EXPECT_EQ(verdict.outcome.reason, c.reason) << c.said;
    }
}

}  // namespace

// A later run continues the first only if it has more passes and begins with the same lines, seed
// line included. The end line is left out of that comparison: its count and check differ even in
// the cases that continue.
TEST(ScoresStore, OneChallengesRunsAreOneSessionPlayedOn) {
    const std::string head = "# pelmark replay 2 seed 5 game 1.0.0\n0 mouse 1 1\n";
    const std::string first = head + "# end 100 check 0000abcd\n";
    struct Case {
        const char* what;
        std::string later;
        long passes;
        bool continues;
    } cases[] = {
        {"more passes after the same lines", head + "150 press left\n# end 200 check 00001234\n", 200, true},
        {"more passes, no line added", head + "# end 160 check 00001234\n", 160, true},
        {"the same passes", head + "# end 100 check 00001234\n", 100, false},
        {"fewer passes", head + "# end 50 check 00001234\n", 50, false},
        {"an earlier line changed", "# pelmark replay 2 seed 5 game 1.0.0\n0 mouse 2 1\n# end 200 check 0\n",
         200, false},
        {"another seed", "# pelmark replay 2 seed 6 game 1.0.0\n0 mouse 1 1\n# end 200 check 0\n", 200,
         false},
    };
    // The first run always has 100 passes, so 160 can continue it while 100 and 50 cannot. The
    // pass counts are handed over separately and match the end lines in the texts.
    for (const Case& c : cases)
        EXPECT_EQ(scores::ContinuesSession(first, 100, c.later, c.passes), c.continues) << c.what;
}
