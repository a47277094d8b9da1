// How a typed line is read: commands and their arguments, aliases, numbers,
// ";" and ":" lines, free text, and the registration limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "core/pages.h"

namespace {

// One handler call, with its argument copied to UTF-8 so that it can be checked after the
// console's text has gone.
struct Call {
    std::string args;  // "(null)" when the handler got none
    int length;
    int arg1, arg2;
};
// Global because the handler is a plain function with no pointer of the test's own to write
// through. SetUp and each table row clear it, so calls never carry over.
std::vector<Call> gCalls;

// A null argument is stored as a word of its own, which keeps "no argument" apart from an empty
// one. The state is not touched, as Dispatcher submits its lines with a null one.
void record(const char16_t* args, int length, AppState*, int32_t arg1, int32_t arg2) {
    gCalls.push_back({args == nullptr ? "(null)" : text16ToUtf8(args, length), length, arg1, arg2});
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        // The comma separates a name from its alias; both must reach the same handler with the
        // same two integers.
        ASSERT_TRUE(registerCommand(console.get(), "volume,vol", record, nullptr, 7, 9));
        ASSERT_TRUE(registerCommand(console.get(), "averyveryverylongname", record, nullptr, 1, 2));
    }
    int run(const std::u16string& line) {
        return submitConsoleLine(console.get(), line.c_str(), static_cast<int>(line.size()),
                                 nullptr);
    }
    std::unique_ptr<Console> console{consoleNew()};
};

// The result says whether the console stays open, not whether a command ran: unknown words also
// give 1, and only the lone semicolon gives 0.
TEST_F(Dispatcher, CommandWordsAndArguments) {
    struct Case {
        const char16_t* line;
        const char* args;  // nullptr: the handler is not called
        int result;
    } cases[] = {
        {u"#vol 40", "40", 1},
        {u"#vol:40", "40", 1},
        {u"#volume 40", "40", 1},
        {u"#vol:  40 50  ", "40 50", 1},  // leading spaces skipped, the line stripped
        {u"   #vol 3", "3", 1},
        {u"#vol", "(null)", 1},
        {u"#Vol 40", nullptr, 1},  // names are case-sensitive
        {u"#volumes 40", nullptr, 1},
        {u"#averyveryverylo", "(null)", 1},  // the name kept is its first 15 characters
        {u"#averyveryverylongname", nullptr, 1},
        {u"# ", nullptr, 1},
        {u":vol 40", nullptr, 1},  // what `list` put on the line is left alone
        {u";", nullptr, 0},        // leaves console mode
    };
    for (const Case& c : cases) {
        gCalls.clear();
        EXPECT_EQ(run(c.line), c.result) << text16ToUtf8(c.line, text16Length(c.line));
        if (c.args == nullptr) {
            EXPECT_TRUE(gCalls.empty()) << text16ToUtf8(c.line, text16Length(c.line));
            continue;
        }
        ASSERT_EQ(gCalls.size(), 1u) << text16ToUtf8(c.line, text16Length(c.line));
        EXPECT_EQ(gCalls[0].args, c.args);
        // The length counts UTF-16 units and the string counts UTF-8 bytes. They agree because
        // these arguments are plain ASCII: "40 50" is 5 in both.
        EXPECT_EQ(gCalls[0].length, gCalls[0].args == "(null)" ? 0 : int(gCalls[0].args.size()));
        // The character after the hash tells the two commands apart. The row with leading spaces
        // has a space there and rightly falls to the volume side.
        const bool longName = c.line[1] == u'a';
        EXPECT_EQ(gCalls[0].arg1, longName ? 1 : 7) << "the registered integers come back";
        EXPECT_EQ(gCalls[0].arg2, longName ? 2 : 9);
    }
}

TEST_F(Dispatcher, AtMost63CommandsAreRegistered) {
    std::unique_ptr<Console> full{consoleNew()};
    int kept = 0;
    // Numbers 0 to 62 fit and 63 to 69 are refused; adding up the returned flags gives 63.
    for (int i = 0; i < 70; ++i)
        kept +=
            registerCommand(full.get(), ("c" + std::to_string(i)).c_str(), record, nullptr, i, 0);
    EXPECT_EQ(kept, 63);
    // The counter also rises for refused registrations, so it must not be used as the number of
    // stored commands.
    EXPECT_EQ(full->commandCount, 70);
    gCalls.clear();
    const std::u16string last = u"#c62", refused = u"#c63";
    // 4 is the length of "#c62". The refused name runs nothing, so a single call with 62 remains.
    submitConsoleLine(full.get(), last.c_str(), 4, nullptr);
    submitConsoleLine(full.get(), refused.c_str(), 4, nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].arg1, 62);
}

// Thirteen tracks: the five names take indices 0 to 4 and the fillers 5 to 12. The playlist page
// is opened because what a bare number does depends on the page shown.
class LineHandling : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        for (const char* name : {"alpha", "beta", "gamma", "alpha two", "delta"})
            addTrack(root(), name);
        for (int i = 0; i < 8; ++i) addTrack(root(), "filler " + std::to_string(i));
        showPage(state, kPagePlaylist);
    }
};

// Numbers count from 1 and are read with C prefixes: 010 is octal 8 and selects index 7, 0x0A is
// 10 and selects index 9. Trailing letters are dropped, while 0, anything above 13 and a number
// too large to hold select nothing.
TEST_F(LineHandling, NumbersSelectTracksOfTheDisplayedPlaylist) {
    struct Case {
        const char* line;
        int selected;  // -1: unchanged
    } cases[] = {{"#12", 11},
                 {"#0", -1},
                 {"#14", -1},
                 {"#010", 7},
                 {"#0x0A", 9},
                 {"#3abc", 2},
                 {"#99999999999999999999", -1}};
    for (const Case& c : cases) {
        // Cleared for each row, so an ignored number shows as -1 rather than as the previous
        // selection.
        root()->view->selected = -1;
        EXPECT_EQ(run(c.line), 1);
        EXPECT_EQ(selected(root()), c.selected) << c.line;
    }
}

TEST_F(LineHandling, FreeTextFindsTheNextMatchAfterTheSelection) {
    EXPECT_EQ(run("alpha"), 1);
    EXPECT_EQ(selected(root()), 0);
    // The search starts behind index 0, passes "beta" and "gamma", and stops at "alpha two", as
    // part of a title is enough.
    run("alpha");
    EXPECT_EQ(selected(root()), 3) << "searching again moves on to the next match";
    run("  nothing like it  ");
    EXPECT_EQ(selected(root()), 3) << "text that matches nothing changes nothing";
    run(" ;");  // not the bare semicolon: searched for as text
    EXPECT_EQ(selected(root()), 3);
    EXPECT_EQ(currentPage(state), kPagePlaylist);
}

TEST_F(LineHandling, SearchCommandNamesItsField) {
    // Tags are looked up by path, so this must be exactly the path addTrack built for "gamma". The
    // search ignores case, and the field name is reported in lower case.
    tagAdd(state->library.tagStore, "/nowhere/gamma.mp3", kTagArtist, "Miles", true);
    run("#search Artist miles");
    EXPECT_EQ(selected(root()), 2);
    const std::vector<std::string> lines = status();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "searching for artist: miles");
    EXPECT_EQ(lines.back(), "found artist: miles");

    const size_t before = status().size();
    run("#find bogusfield miles");  // not a field name
    run("#search title");           // no text
    EXPECT_EQ(status().size(), before);
    run("#find title zzz");
    EXPECT_EQ(lastStatus(), "searching for title: zzz") << "no match, no \"found\"";
}

TEST_F(LineHandling, ListFillsTheLineWithEveryCommand) {
    EXPECT_EQ(run("#list"), 1);
    const std::string line = editLine();
    // Finding the text at position 0 means the line begins with it, including the colon that keeps
    // the line from being run when it is submitted.
    EXPECT_EQ(line.rfind(": stats  flushart  getlengths  plm  fastforward(ff)  rewind(rw)  ", 0),
              0u)
        << line;
    EXPECT_NE(line.find("  playlist(pl)  volume(vol)  "), std::string::npos);
    EXPECT_NE(line.find("  rc  tetris  "), std::string::npos) << "the last commands fit too";
    // Submitting it runs nothing.
    const std::u16string typed(console->edit.text, console->edit.length);
    EXPECT_EQ(submitConsoleLine(console, typed.c_str(), int(typed.size()), state), 1);
}

TEST_F(LineHandling, ExitAndQuitLeaveConsoleMode) {
    EXPECT_EQ(run("#exit"), 0);
    // Leaving console mode does not shut the console down: a later line is still read and answers
    // 1.
    EXPECT_EQ(run("#vol 40"), 1);
    EXPECT_EQ(run("#quit"), 0);
    EXPECT_EQ(state->actions[kActionQuit].pendingCount.load(), 1) << "the quit action is armed";
    EXPECT_EQ(currentPage(state), kPageVideo);
}

}  // namespace
