// The real program, started as a user starts it: on the virtual window under
// a private X server, or on a framebuffer stand-in file.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/program_fixture.h"
#include "support/x11_client.h"

namespace {

// One whole run from start to exit. The run's output shows which display path was taken, and the
// settings file is read only after the process has ended, because saving must be finished by then.
TEST_F(Program, RunsOnTheVirtualWindowAndEndsCleanlyOnSigterm) {
    // GTEST_SKIP returns from the test body, so nothing below it runs without a display.
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(true), "run.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    // The output names the display path in use: this run must show (DDRAW), while the framebuffer
    // run further down must show (G19).
    EXPECT_NE(testProcessOutput(proc).find("(DDRAW)"), std::string::npos);
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
    EXPECT_EQ(testProcessOutput(proc).find("unable to load image"), std::string::npos)
        << testProcessOutput(proc);

    // The first run leaves a complete, commented settings file behind.
    const std::string cfg = config();
    // This is a plain substring search, so each text may stand anywhere in the file; neither its
    // section nor its order is checked here.
    for (const char* text :
         {"[general]", "[hotkeys]", "[browser]", "fps = 25", "; GUI update rate",
          "idletimeout = 120", "skin = GlassLite320", "enablecursor = A", "filterby = audio"})
        EXPECT_NE(cfg.find(text), std::string::npos) << text << "\n" << cfg;
}

// Checks that launching again neither starts a second running instance nor disturbs the first. The
// second process is given the same environment as the first.
TEST_F(Program, ASecondLaunchLeavesTheFirstRunning) {
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    TestProcess first;
    ASSERT_TRUE(start(&first, env(true), "first.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &first)) << testProcessOutput(first);
    // Two rounds against the same first instance: a bare launch, then one with a file argument.
    // The first must survive both.
    for (const bool withFile : {false, true}) {
        TestProcess second;
        std::vector<std::string> argv = {QUORBEL_BINARY};
        if (withFile) argv.push_back(home.file("song.ogg"));
        ASSERT_TRUE(testProcessStart(&second, argv, env(true), home.file("second.log")));
        // The second process is waited for, not stopped: it has to end by itself with status 0.
        EXPECT_EQ(testProcessWait(&second, 10000), 0) << testProcessOutput(second);
        // Here npos is the wanted result: the second process must never have reported itself as
        // running.
        EXPECT_EQ(testProcessOutput(second).find("running on"), std::string::npos);
        // Signal 0 delivers nothing; kill then only reports whether the process exists and may be
        // signalled.
        EXPECT_EQ(kill(first.pid, 0), 0) << "the first instance keeps running";
    }
    // SIGINT is used here where the other tests send SIGTERM, so both signals are covered as a
    // normal way to end with 0.
    EXPECT_EQ(testProcessStop(&first, SIGINT, 10000), 0) << testProcessOutput(first);
}

// The order carries the proof. The second process must have exited before the first is stopped, so
// the path has been handed over by then, and the library written at the first one's exit shows
// what arrived.
TEST_F(Program, ASecondLaunchHandsItsFirstFileToTheFirst) {
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    TestProcess first;
    ASSERT_TRUE(start(&first, env(true), "first.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &first)) << testProcessOutput(first);
    // A space and multi-byte UTF-8 characters in the name: the path has to reach the library byte
    // for byte.
    const std::string wanted = home.file("caf\xC3\xA9 \xE6\x97\xA5.ogg");
    const std::string ignored = home.file("second file.ogg");
    TestProcess second;
    ASSERT_TRUE(testProcessStart(&second, {QUORBEL_BINARY, wanted, ignored}, env(true),
                                 home.file("second.log")));
    EXPECT_EQ(testProcessWait(&second, 10000), 0) << testProcessOutput(second);
    EXPECT_EQ(testProcessStop(&first, SIGTERM, 10000), 0) << testProcessOutput(first);
    // The library saved at exit holds the first file only.
    const std::string library = readTextFile(home.file("qrbplaylist.m3u8"));
    // The full path is searched for, so a hand-over that passed on only the file name would fail.
    EXPECT_NE(library.find(wanted), std::string::npos) << library;
    EXPECT_EQ(library.find(ignored), std::string::npos) << library;
}

TEST_F(Program, AFramebufferStandInGetsTheFrames) {
    // The file is created empty before the start, so the size checked later can come only from
    // what the program writes.
    const std::string fb = home.file("fb0");
    { std::ofstream touch(fb); }
    // The variable is added to a copy of the environment, so it holds for this run only.
    auto e = env(false);
    e.push_back({"QUORBEL_FB_DEVICE", fb});
    TestProcess proc;
    ASSERT_TRUE(start(&proc, e, "fb.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    EXPECT_NE(testProcessOutput(proc).find("(G19)"), std::string::npos) << testProcessOutput(proc);
    // testWaitFor takes a plain function and a void pointer, and only a lambda without captures
    // converts to that. The path therefore travels in a small local struct, which must outlive the
    // wait.
    struct Ctx {
        std::string path;
    } ctx{fb};
    // 320 * 240 * 4 is 307200 bytes. The size must match exactly, so later frames have to
    // overwrite the first; appending a second one would give 614400.
    const bool filled = testWaitFor(
        10000,
        [](void* arg) {
            struct stat st {};
            return stat(static_cast<Ctx*>(arg)->path.c_str(), &st) == 0 &&
                   st.st_size == 320 * 240 * 4;
        },
        &ctx);
    EXPECT_TRUE(filled) << "the stand-in holds one 320 x 240 frame of 32-bit pixels";
    // What the panel shows is the page launcher, not an empty frame.
    struct Drawn {
        std::string path;
    } drawn{fb};
    // The frame may still be all zero bytes when the file first has its full size, so this polls
    // again until one byte differs from zero.
    EXPECT_TRUE(testWaitFor(
        10000,
        [](void* arg) {
            // The size is tested again because the file is read while the program may be writing
            // it.
            const std::string pixels = readTextFile(static_cast<Drawn*>(arg)->path);
            return pixels.size() == 320u * 240u * 4u &&
                   pixels.find_first_not_of('\0') != std::string::npos;
        },
        &drawn));
    const std::string out = testProcessOutput(proc);
    const std::string off = "no X display: hotkeys, the console keyboard and cursor mode are off";
    const size_t first = out.find(off);
    EXPECT_NE(first, std::string::npos) << out;
    // The second search starts one past the first hit. If there was no hit, npos + 1 wraps to 0
    // and the search finds nothing either; the check above has then already reported the failure.
    EXPECT_EQ(out.find(off, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
}

// Until the hotkey thread has registered its hotkeys a press does nothing,
// so a press is repeated until `done` holds.
bool pressUntil(X11Client* client, std::initializer_list<const char*> chord, bool (*done)(void*),
                void* arg) {
    // At most ten presses, each given 3000 ms, so about 30 seconds before giving up. Returning as
    // soon as `done` holds matters for a hotkey that toggles: another press after a successful one
    // would switch the mode off again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        client->chord(chord);
        if (testWaitFor(3000, done, arg)) return true;
    }
    return false;
}

// Three clients share one display: `other` holds a combination, the program looks for a free one,
// and `user` types. The test follows the cursor hotkey to its fallback, switches cursor mode on
// and off, then takes a snapshot and checks its header.
TEST_F(Program, AHotkeyLetterHeldElsewhereFallsBackAndCtrlAltSSavesThePanel) {
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    X11Client other;
    ASSERT_TRUE(other.open(testXDisplay()));
    // The grab must be in place before the program starts, because the program has to find
    // Ctrl+Shift+A taken when it registers its hotkeys.
    ASSERT_EQ(other.grabKey("a", ControlMask | ShiftMask), 0);  // the cursor hotkey
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(true), "hotkeys.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    // Pairs the process with the text to look for, so that the one predicate `printed` can serve
    // for different messages.
    struct Seen {
        TestProcess* proc;
        const char* text;
    } fallback{&proc, "failed to register cursor hk A\n"};
    auto printed = [](void* arg) {
        Seen* s = static_cast<Seen*>(arg);
        return testProcessOutput(*s->proc).find(s->text) != std::string::npos;
    };
    EXPECT_TRUE(testWaitFor(10000, printed, &fallback)) << testProcessOutput(proc);
    // Only the cursor combination is held by the other client, so the console hotkey must not be
    // reported as failed.
    EXPECT_EQ(testProcessOutput(proc).find("failed to register console hk"), std::string::npos);

    // The fallback Ctrl+Shift+Q turns cursor mode on and off.
    X11Client user;
    ASSERT_TRUE(user.open(testXDisplay()));
    // Cursor mode is observed from outside: while it is on, another client finds the pointer
    // grabbed.
    auto grabbed = [](void* c) { return !static_cast<X11Client*>(c)->pointerIsFree(); };
    auto released = [](void* c) { return static_cast<X11Client*>(c)->pointerIsFree(); };
    EXPECT_TRUE(pressUntil(&user, {"Control_L", "Shift_L", "q"}, grabbed, &user));
    // A single press is enough now, since the hotkey has just been seen to work. Repeating it
    // could turn the mode on again.
    user.chord({"Control_L", "Shift_L", "q"});
    EXPECT_TRUE(testWaitFor(5000, released, &user));

    const std::string snapshot = home.file("qrb_snapshot.png");
    struct File {
        std::string path;
    } file{snapshot};
    // Width and height are the bytes 16 to 23 of a PNG file, so more than 24 bytes must be there
    // before they are read.
    auto written = [](void* arg) { return readTextFile(static_cast<File*>(arg)->path).size() > 24; };
    // An assertion, not an expectation: the code below indexes into the contents and needs them to
    // be present.
    ASSERT_TRUE(pressUntil(&user, {"Control_L", "Alt_L", "s"}, written, &file))
        << testProcessOutput(proc);
    const std::string png = readTextFile(snapshot);
    // The first byte of the PNG signature is not a letter, so the comparison starts at the second.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Reads four bytes, highest first, as PNG stores its numbers: 00 00 01 40 gives 256 + 64 =
    // 320. The cast to uint8_t comes before the shift because a plain char may be signed, and F0,
    // the last byte of 240, would then turn negative.
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 240u);
    // The same context object is reused with a new text, so `printed` now waits for the snapshot
    // message.
    fallback.text = "quorbel: snapshot saved: '";
    EXPECT_TRUE(testWaitFor(5000, printed, &fallback)) << testProcessOutput(proc);
    EXPECT_NE(testProcessOutput(proc).find(snapshot), std::string::npos) << testProcessOutput(proc);
    user.close();
    other.close();
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
}

// Both members are text, as they are pasted into the file and searched for in it without
// conversion.
struct RateCase {
    const char* written;
    const char* expected;
};
// GoogleTest finds this function through the type of its argument, so it must stay in the same
// namespace as RateCase.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << "fps " << c.written;
}

// Adds the parameter to the Program fixture, so the parameterised test can use the fixture's
// start, env and config.
class ProgramRates : public Program, public ::testing::WithParamInterface<RateCase> {};

// Starts on a settings file written by hand, ends at once, and compares what the program wrote
// back.
TEST_P(ProgramRates, FrameRateIsQuantisedAndKnownKeysAndUnknownOnesSurvive) {
    {
        // The block closes the stream, so the text is on disk before the program starts. An
        // ofstream creates no directories, so the folder must already exist under home.
        std::ofstream out(home.file("qrbskin/data/config.cfg"));
        out << "[general]\nmykey = kept\nfps = " << GetParam().written
            << "\n\n[mysection]\nz = 1\na = 2\n";
    }
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(false), "rate.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
    const std::string cfg = config();
    // The value read is replaced by the rounded one, and the key gains its comment although the
    // file read had none.
    EXPECT_NE(cfg.find(std::string("fps = ") + GetParam().expected + " \t; GUI update rate"),
              std::string::npos)
        << cfg;
    // A missing "mykey" gives npos, the largest size_t, so the comparison fails for a lost key as
    // well as for a moved one.
    const size_t mykey = cfg.find("mykey = kept"), fps = cfg.find("fps = ");
    EXPECT_LT(mykey, fps) << "unknown keys keep their place\n" << cfg;
    // z was written before a, so this order shows that an unknown section is not sorted.
    const size_t z = cfg.find("z = 1"), a = cfg.find("a = 2");
    EXPECT_NE(z, std::string::npos);
    EXPECT_LT(z, a) << cfg;
}

// Stops the program while it is still reading a library, and checks that the partly read list does
// not replace the file.
TEST_F(Program, SigtermDuringALongLibraryLoadEndsItAndKeepsTheLibraryFile) {
    // A library whose folder line asks for the whole file system.
    const std::string library = "#EXTPYL:qrbplaylist\r\n/m/a.mp3\r\n/m/b.mp3\r\n/\r\n";
    { std::ofstream(home.file("qrbplaylist.m3u8"), std::ios::binary) << library; }
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(false), "load.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    // The hang guard: the quit must end the load and the program at once.
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 1000), 0) << testProcessOutput(proc);
    // This message proves that the signal fell within the load. Without it, an unchanged file
    // could also be the result of a load that had finished.
    EXPECT_NE(testProcessOutput(proc).find("the library was not read to its end"),
              std::string::npos)
        << testProcessOutput(proc);
    // Only part of it was in memory: the file keeps what it held.
    EXPECT_EQ(readTextFile(home.file("qrbplaylist.m3u8")), library);
}

// 27 goes down to the next multiple of five, 25; 50 lies above the highest step and starts again
// at 5.
INSTANTIATE_TEST_SUITE_P(Rates, ProgramRates,
                         ::testing::Values(RateCase{"27", "25"}, RateCase{"50", "5"}));

}  // namespace
