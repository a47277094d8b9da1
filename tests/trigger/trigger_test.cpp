// quorbel-trigger as scripts run it: the key chord it presses, seen by an X
// client that holds that chord, and its exit code.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x11_client.h"
#include "support/xvfb.h"

namespace {

int runTrigger(const std::vector<std::string>& args, const char* display, std::string* output) {
    // Lives until the return, so the log is read before the folder goes.
    TempDir dir;
    std::vector<std::string> argv = {QUORBEL_TRIGGER};
    argv.insert(argv.end(), args.begin(), args.end());
    TestProcess proc;
    // The given DISPLAY replaces an inherited one.
    if (!testProcessStart(&proc, argv, {{"DISPLAY", display}}, dir.file("out.log"))) return -1;
    const int code = testProcessWait(&proc, 10000);
    *output = testProcessOutput(proc);
    return code;
}

struct ChordCase {
    std::vector<std::string> args;
    const char* key;  // the letter's key symbol
};
// GoogleTest finds this by argument-dependent lookup and names a case by its first argument in
// messages.
void PrintTo(const ChordCase& c, std::ostream* os) {
    *os << "'" << (c.args.empty() ? "" : c.args[0]) << "'";
}

class TriggerChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(TriggerChord, PressesCtrlShiftAndTheFirstLetterInUpperCase) {
    const char* display = testXDisplay();
    if (display == nullptr) GTEST_SKIP() << "no Xvfb";
    X11Client client;
    ASSERT_TRUE(client.open(display));
    // The grab must be in place before the program runs, or the press would not be reported to
    // this client.
    ASSERT_EQ(client.grabKey(GetParam().key, ControlMask | ShiftMask), 0);
    std::string output;
    // The exit code is 1 here and also without a display, so it is the key press below that shows
    // the chord was sent.
    EXPECT_EQ(runTrigger(GetParam().args, display, &output), 1) << output;
    unsigned int modifiers = 0;
    EXPECT_EQ(client.nextKeyPress(&modifiers, 5000), GetParam().key);
    // Mod1 is in the mask so that holding it as well fails the test, while lock bits are ignored.
    EXPECT_EQ(modifiers & (ControlMask | ShiftMask | Mod1Mask), ControlMask | ShiftMask);
    client.close();
}

// Upper and lower case expect the same key, and of several arguments the first counts: "playlist",
// "x" expects p.
INSTANTIATE_TEST_SUITE_P(Letters, TriggerChord,
                         ::testing::Values(ChordCase{{}, "a"}, ChordCase{{""}, "a"},
                                           ChordCase{{"l"}, "l"}, ChordCase{{"L"}, "l"},
                                           ChordCase{{"playlist", "x"}, "p"}));

TEST(Trigger, WithoutAnXDisplaySaysWhyAndEndsWithOne) {
    std::string output;
    EXPECT_EQ(runTrigger({"q"}, "", &output), 1);
    // The message may come from stdout or stderr, since both go to the same log.
    EXPECT_NE(output.find("no X display"), std::string::npos) << output;
}

}  // namespace
