// The headless input script: what a good file says, and where a bad one goes wrong.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/harness/input_script.h"

namespace {

using platform::detail::ParseInputScript;
using platform::detail::ScriptCommand;
using platform::detail::ScriptedInput;

// Runs short script texts through ParseInputScript and checks either the commands it returns or
// the first error it reports. A parse succeeds as a whole or fails as a whole: a bad line leaves
// an error text and a line number but no commands. The last test hands parsed commands to
// ScriptedInput and walks it forward with AdvanceTo, reading keys, mouse buttons and pointer after
// each step. It passes the commands on without checking ok, so its own script must stay valid.
TEST(InputScript, AGoodScriptGivesItsCommandsInOrder) {
    const auto parse = ParseInputScript(
        "# click the start button\n"
        "0 mouse 240 -35   # negative values are allowed\n"
        "\n"
        "  12\tpress left\r\n"
        "14 release left\n"
        "14 press key:200\n"
        "20 press kp_enter\n"
        "20 pads 5\n"
        "21 press pad:5:31\n");
    ASSERT_TRUE(parse.ok) << parse.errorLine << ": " << parse.error;
    // Nine lines of text give seven commands, because the comment line and the blank line yield
    // none. The check is fatal because the indexes below depend on it.
    ASSERT_EQ(parse.commands.size(), 7u);
    const ScriptCommand& mouse = parse.commands[0];
    EXPECT_EQ(mouse.kind, ScriptCommand::Kind::Mouse);
    EXPECT_EQ(mouse.x, 240);
    EXPECT_EQ(mouse.y, -35);
    EXPECT_EQ(mouse.line, 2);
    EXPECT_EQ(parse.commands[1].frame, 12);
    EXPECT_EQ(parse.commands[1].target, ScriptCommand::Target::MouseButton);
    EXPECT_EQ(parse.commands[1].code, 1);
    EXPECT_EQ(parse.commands[2].kind, ScriptCommand::Kind::Release);
    EXPECT_EQ(parse.commands[3].code, 200);
    EXPECT_EQ(parse.commands[4].code, platform::key::kKeypadEnter);
    EXPECT_EQ(parse.commands[5].count, 5);
    EXPECT_EQ(parse.commands[6].pad, 5);
    EXPECT_EQ(parse.commands[6].code, 31);
}

TEST(InputScript, TheFirstBadLineIsReportedWithItsNumber) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"0 press left\nx press left\n", 2},           // frame not a number
        {"0 press left\n-1 press left\n", 2},          // negative frame
        {"5 press left\n4 release left\n", 2},         // frames go back
        {"0 press lefty\n", 1},                        // unknown name
        {"0 press\n", 1},                              // name missing
        {"0 press left right\n", 1},                   // too many words
        {"0 jump\n", 1},                               // unknown command
        {"0\n", 1},                                    // command missing
        {"# c\n\n0 mouse 1\n", 3},                     // Y missing
        {"0 mouse 1 2 3\n", 1},                        // too many words
        {"0 mouse 1x 2\n", 1},                         // not a number
        {"0 press key:256\n", 1},                      // key code out of range
        {"0 press key:\n", 1},
        {"0 press pad:0:1\n", 1},                      // pads count from 1
        {"0 press pad:1:32\n", 1},                     // 32 buttons
        {"0 pads -1\n", 1},
        {"0 press left\n1 press left\n99999999999 press left\n", 3},  // frame too large
        {"0 press left\n1 release left\n2 press escape # fine\n3 press esc\n4 press nothing\n", 4},
    };
    for (const Case& c : cases) {
        const auto parse = ParseInputScript(c.text);
        EXPECT_FALSE(parse.ok) << c.text;
        EXPECT_EQ(parse.errorLine, c.line) << c.text;
        EXPECT_FALSE(parse.error.empty()) << c.text;
        // Good lines ahead of the bad one are dropped too, so a caller never gets half a script.
        EXPECT_TRUE(parse.commands.empty()) << c.text;
    }
}

TEST(InputScript, EmptyAndCommentOnlyScriptsAreFine) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all", "\r\n"}) {
        const auto parse = ParseInputScript(text);
        EXPECT_TRUE(parse.ok) << text;
        EXPECT_TRUE(parse.commands.empty()) << text;
    }
}

TEST(InputScript, AStateHoldsUntilChangedAndTheGameMayMoveThePointer) {
    ScriptedInput input(ParseInputScript("0 mouse 10 20\n2 press s\n2 press left\n4 release s\n"
                                         "4 mouse 30 40\n6 press up\n6 release up\n").commands);
    struct Expect {
        int frame;
        bool s, up;
        int buttons, x, y;
    };
    // Frames 1 and 3 have no commands and show the state being held. On frame 6 the press and the
    // release of Up are both applied in one advance, so it reads as not down, while the left
    // button, never released, stays at 1.
    const Expect expects[] = {
        {0, false, false, 0, 10, 20}, {1, false, false, 0, 10, 20}, {2, true, false, 1, 10, 20},
        {3, true, false, 1, 10, 20},  {4, false, false, 1, 30, 40}, {6, false, false, 1, 30, 40},
    };
    for (const Expect& e : expects) {
        input.AdvanceTo(e.frame);
        EXPECT_EQ(input.KeyDown(platform::key::kS), e.s) << e.frame;
        EXPECT_EQ(input.KeyDown(platform::key::kUp), e.up) << e.frame << ": pressed and released at once";
        EXPECT_EQ(input.MouseButtons(), e.buttons) << e.frame;
        EXPECT_EQ(input.X(), e.x) << e.frame;
        EXPECT_EQ(input.Y(), e.y) << e.frame;
    }
    // The script's last mouse command was on frame 4. Advancing to 7 must not apply it again, or
    // the pointer would jump back to 30, 40.
    input.SetPointer(0, 300);
    input.AdvanceTo(7);
    EXPECT_EQ(input.X(), 0);
    EXPECT_EQ(input.Y(), 300);
}

}  // namespace
