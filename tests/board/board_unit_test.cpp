// The desktop game's side of the board: what it reads from the board's answers and from its own
// outbox, and the addresses it takes.
#include <gtest/gtest.h>

#include <string>

#include "main/board_http.h"
#include "main/board_session.h"

namespace {

// These tests feed the board code fixed texts and compare what comes back. Answers go through a
// reader that turns one JSON object into a map from key to text, replays through a quoting
// function and that same reader, and outbox entries through formatting and parsing. Each group
// also checks that malformed input gives no result at all instead of a partial one.
TEST(BoardJson, ReadsTheBoardsAnswers) {
    const auto run = board::ReadObject(
        R"( {"run": 12, "name": "Zo\u00e9 \ud83d\ude00", "status": "verified", "rank": null,
             "games": [{"cleared": 2, "x": "a}b"}], "reason": "line 3: \"bad\"\n"} )");
    ASSERT_TRUE(run);
    // Numbers, null and nested arrays come back as their raw JSON text, while strings lose their
    // quotes and have their escapes resolved. The pair d83d, de00 joins into U+1F600, four bytes
    // in UTF-8. The brace inside "a}b" must not end the object.
    EXPECT_EQ(run->at("run"), "12");
    EXPECT_EQ(run->at("name"), "Zoé \xF0\x9F\x98\x80");
    EXPECT_EQ(run->at("rank"), "null");
    EXPECT_EQ(run->at("games"), R"([{"cleared": 2, "x": "a}b"}])");
    EXPECT_EQ(run->at("reason"), "line 3: \"bad\"\n");
    EXPECT_TRUE(board::ReadObject("{}"));
    // Not one object: refused whole, never half read.
    for (const char* bad : {"", "[]", "{", "{\"a\": 1", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": \"\\ud800\"}",
                            "{\"a\": 1} x", "{\"a\": [1}", "{\"a\": \"\n\"}", "<html>502</html>"}) {
        EXPECT_FALSE(board::ReadObject(bad)) << bad;
    }
}

TEST(BoardJson, AQuotedStringReadsBackAsItWas) {
    const std::string replay = "# pelmark replay 2 seed 5 game 1.0.0\n0 mouse 1 2\n\t\"\\\x01 é\n";
    // Quote supplies the surrounding quotation marks itself, so none are added here.
    const auto back = board::ReadObject("{\"replay\": " + board::Quote(replay) + "}");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at("replay"), replay);
}

TEST(BoardAddress, KeepsAnAddressWithoutItsTrailingSlash) {
    struct Case {
        const char* given;
        const char* kept;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://board.example.org/pelmark//", "https://board.example.org/pelmark"},
        {"ftp://board.example.org", nullptr},
        {"http://", nullptr},
        {"http:///", nullptr},
        {"http://host/a b", nullptr},
        {"http://host/\n", nullptr},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason found after a refusal cannot be left over from an
        // earlier one.
        std::string why;
        const auto kept = board::BoardAddress(c.given, &why);
        if (c.kept == nullptr) {
            EXPECT_FALSE(kept) << c.given;
            EXPECT_FALSE(why.empty()) << c.given;
        } else {
            ASSERT_TRUE(kept) << c.given << ": " << why;
            EXPECT_EQ(*kept, c.kept);
        }
    }
}

TEST(BoardOutbox, AnEntryReadsBackWholeAndADamagedOneIsRefused) {
    // The replay has a blank line of its own, so only the first blank line of the formatted text
    // may separate the fields from the replay.
    const board::Entry entry{"http://127.0.0.1:9", "Zoé", "tok", 3,
                             "# pelmark replay 2 seed 5 game 1.0.0\n\n0 mouse 1 2\n# end 9 check 00000000\n"};
    const auto back = board::ParseEntry(board::FormatEntry(entry));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->address, entry.address);
    EXPECT_EQ(back->name, entry.name);
    EXPECT_EQ(back->challenge, entry.challenge);
    EXPECT_EQ(back->game, 3);
    EXPECT_EQ(back->replay, entry.replay);
    const std::string text = board::FormatEntry(entry);
    EXPECT_FALSE(board::ParseEntry(text.substr(0, text.find("\n\n"))));  // cut before its replay
    EXPECT_FALSE(board::ParseEntry("# some other file\n\n"));
    EXPECT_FALSE(
        board::ParseEntry("# pelmark board submission\nboard http://x\nname a\n\nreplay"));  // no challenge
}

}  // namespace
