// Presses as the passes show them: a press shorter than a pass still counts (for two passes, so
// that the title's start button takes it), one held through passes reads as the button is at each. The same
// latch serves mouse buttons, touches (the back end's left button) and keys.
#include "platform/core/press_latch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::detail::PressLatch;

// One pass: the events before it ('d' down, 'u' up) and the state read at the pass ('D' or 'U').
struct Pass {
    const char* events;
    char readNow;
};

std::string Shown(std::initializer_list<Pass> passes) {
    PressLatch latch;
    std::string shown;
    for (const Pass& p : passes) {
        for (const char* e = p.events; *e; ++e) latch.Changed(*e == 'd');
        shown += latch.Pass(p.readNow == 'D') ? 'D' : 'U';
    }
    return shown;
}

TEST(PressLatch, ShowsEveryPressOnceAPass) {
    const struct {
        const char* name;
        std::initializer_list<Pass> passes;
        const char* shown;
    } cases[] = {
        {"no events: the state as read, each press for two passes at least",
         {{"", 'U'}, {"", 'D'}, {"", 'D'}, {"", 'U'}},
         "UDDU"},
        {"a press held through passes: exactly as read",
         {{"", 'U'}, {"d", 'D'}, {"", 'D'}, {"", 'D'}, {"u", 'U'}, {"", 'U'}},
         "UDDDUU"},
        {"a press one pass saw: down for a second pass too", {{"d", 'D'}, {"u", 'U'}, {"", 'U'}}, "DDU"},
        {"down and up between two passes: down in the next two passes, up in the one after",
         {{"", 'U'}, {"du", 'U'}, {"", 'U'}, {"", 'U'}, {"", 'U'}},
         "UDDUU"},
        {"a quick press, then a held one: both counted",
         {{"du", 'U'}, {"d", 'D'}, {"", 'D'}, {"", 'D'}, {"u", 'U'}, {"", 'U'}},
         "DDUDDU"},
        {"two whole presses in one pass give one", {{"dudu", 'U'}, {"", 'U'}, {"", 'U'}, {"", 'U'}}, "DDUU"},
        {"a quick press and then held, in one pass: one press that stays down",
         {{"dud", 'D'}, {"", 'D'}, {"", 'D'}, {"u", 'U'}},
         "DDDU"},
        {"held, let go and pressed again in one pass: up for a pass, then down again",
         {{"d", 'D'}, {"", 'D'}, {"ud", 'D'}, {"", 'D'}, {"", 'D'}},
         "DDUDD"},
        {"the state read is newer than the events: shown as read, the late event changes nothing",
         {{"", 'D'}, {"d", 'D'}, {"u", 'U'}},
         "DDU"},
        {"a repeated event is no change", {{"d", 'D'}, {"d", 'D'}, {"u", 'U'}, {"u", 'U'}}, "DDUU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.passes), c.shown);
    }
}

}  // namespace
