// The console's keys as the message window gets them: characters type into
// the edit line, Enter runs it, navigation keys move the caret.
#include <gtest/gtest.h>

#include <string>

#include "../console/console_fixture.h"
#include "core/console_state.h"
#include "core/pages.h"
#include "input/hotkey_thread.h"
#include "input/hotkeys.h"

namespace {

class ConsoleKeys : public ConsoleFixture {
protected:
    void type(const std::string& text) {
        for (char16_t c : utf8ToText16(text.c_str())) {
            PlatMessage msg{kMsgChar, c, 0};
            EXPECT_EQ(messageWindowProc(nullptr, msg, state), 0);
        }
    }
    void keyDown(int key) {
        PlatMessage msg{kMsgKeyDown, static_cast<uintptr_t>(key), 0};
        messageWindowProc(nullptr, msg, state);
    }
};

TEST_F(ConsoleKeys, TypedLinesRunAsCommands) {
    type("#plm new Road trip\r");
    EXPECT_NE(named("Road trip"), nullptr);
    EXPECT_EQ(editLine(), "") << "the line was taken";
    type("#pl setname Nightrive");
    keyDown(37);  // Left, four times: before "rive"
    keyDown(37);
    keyDown(37);
    keyDown(37);
    type(" D");
    keyDown(35);  // End
    type("\r");
    EXPECT_EQ(lastStatus(), "'Road trip' renamed to 'Night Drive'");
    keyDown(38);  // Up: the last line again
    EXPECT_EQ(editLine(), "#pl setname Night Drive");
    keyDown(27);  // Escape closes the console and keeps the line
    EXPECT_EQ(editLine(), "#pl setname Night Drive");
}

// No window system here, so no keyboard hook: the console keeps its own
// open state, as a browser on a machine without X uses it.
TEST_F(ConsoleKeys, TheConsoleOpensAndClosesWithoutAKeyboardHook) {
    ASSERT_FALSE(consoleIsOpen(state));
    consoleToggle(state);
    EXPECT_TRUE(consoleIsOpen(state));
    type("#vol\r");
    EXPECT_EQ(lastStatus().rfind("volume", 0), 0u) << lastStatus();
    EXPECT_TRUE(consoleIsOpen(state)) << "open for the next command";
    keyDown(27);  // Escape
    EXPECT_FALSE(consoleIsOpen(state));
    consoleToggle(state);
    showPage(state, kPageClock);
    EXPECT_FALSE(consoleIsOpen(state)) << "typing belongs to the page it was opened on";
    consoleToggle(state);
    consoleToggle(state);
    EXPECT_FALSE(consoleIsOpen(state));
}

TEST_F(ConsoleKeys, TetrisTakesTheCharacters) {
    showPage(state, kPageTetris);
    type("abc");
    EXPECT_EQ(editLine(), "");
}

}  // namespace
