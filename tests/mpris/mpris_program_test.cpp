// The desktop's media control against the real program: a private session
// bus, playerctl and dbus-send as a desktop drives it, dbus-monitor as a
// desktop listens, and the panel and console under the test's X server.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/program_fixture.h"
#include "platform/platform.h"
#include "support/chaptered_media.h"

namespace {

// Looks at `done` first and at the clock only after a failed look, so a condition that already
// holds returns without a sleep, and even a timeout of 0 gives one look. A slow `done`, such as
// one that runs playerctl, can carry the wait past the timeout by its own length.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const uint64_t end = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
    while (!done()) {
        if (platMonotonicNs() > end) return false;
        platSleepMs(20);
    }
    return true;
}

// Gives each case its own session bus and home folder. The program is not started in SetUp but by
// startProgram, so that a case can first write its tracks, library or folders, which the program
// then finds at its start.
class MprisProgram : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // A skip or a failed assertion leaves SetUp early, but gtest still runs TearDown; that is
        // why TearDown looks at each pid before it stops anything.
        if (std::system("command -v dbus-daemon >/dev/null && command -v playerctl >/dev/null &&"
                        " command -v dbus-monitor >/dev/null && command -v xdotool >/dev/null &&"
                        " command -v sox >/dev/null") != 0)
            GTEST_SKIP() << "dbus-daemon, playerctl, dbus-monitor, xdotool or sox missing";
        if (testXDisplay() == nullptr) GTEST_SKIP() << "no X server for the panel";
        const std::string started =
            testRunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        // The daemon prints its address on the first line and its pid on the second. For
        // "unix:path=/tmp/x\n4711\n" the address is what stands before the line break, and atoi
        // reads 4711 and stops at the next break.
        const size_t line = started.find('\n');
        ASSERT_NE(line, std::string::npos) << started;
        address = started.substr(0, line);
        daemonPid = std::atoi(started.c_str() + line + 1);
        ASSERT_GT(daemonPid, 0) << started;
        // Sixty seconds leave room for the jumps to 50 s in the seek case and put the middle of
        // the position bar at 30 s.
        for (const char* name : {"first.wav", "second.wav"}) writeTone(home.file(name), 60);
        // The order counts: a play from a stop is expected to begin with first.wav. A case that
        // needs another library writes over this file before startProgram.
        writeTextFile(home.file("qrbplaylist.m3u8"), "#EXTPYL:qrbplaylist\r\n" +
                                                         home.file("first.wav") + "\r\n" +
                                                         home.file("second.wav") + "\r\n");
    }
    void writeTone(const std::string& path, double seconds) {
        // The single quotes keep a path with a space, such as "x y.wav", in one piece for the
        // shell. A failed assertion here leaves only writeTone; the case that called it runs on.
        ASSERT_EQ(std::system(("sox -q -n -r 8000 -c 1 '" + path + "' synth " +
                               std::to_string(seconds) + " sine 440 vol 0.01")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        // The program and the monitor go before the bus they are connected to. A case that has
        // stopped the program itself sets its pid to -1, so that it is not stopped twice.
        if (program.pid > 0) testProcessStop(&program, SIGTERM, 10000);
        if (monitor.pid > 0) testProcessStop(&monitor, SIGTERM, 2000);
        if (daemonPid > 0) kill(daemonPid, SIGTERM);
    }

    // The media controls stay up, no idle clock and no resume get in the way.
    void startProgram(const std::string& config =
                          "[general]\nmoverlaytime = 3600000\nidletimeout = 3600\nresume = 0\n",
                      const std::vector<std::string>& args = {}) {
        writeTextFile(home.file("qrbskin/data/config.cfg"), config);
        ProgramEnv e = env(true);
        // Puts the program on the private bus, so that a player on the desktop's own bus can
        // neither answer nor be driven.
        envSet(&e, "DBUS_SESSION_BUS_ADDRESS", address);
        ASSERT_TRUE(start(&program, e, "program.log", args));
        // The player is ready once playerctl finds it by name; until then the answer is empty or
        // says "No players". Without this wait a case's first command could be lost.
        ASSERT_TRUE(waitUntil(
            [&] {
                return !playerctl("status").empty() &&
                       playerctl("status").find("No players") == std::string::npos;
            },
            20000))
            << testProcessOutput(program);
        // The log takes two kinds of signal, Seeked for seeked() and PropertiesChanged for
        // statuses(). The monitor starts after the player has answered, so signals from the
        // program's first moments may not be in it.
        ASSERT_TRUE(testProcessStart(&monitor,
                                     {"/usr/bin/dbus-monitor", "--address", address,
                                      "type='signal',interface='org.mpris.MediaPlayer2.Player',"
                                      "member='Seeked'",
                                      "type='signal',member='PropertiesChanged'"},
                                     {}, home.file("seeked.log")));
        // Holds the case back until the monitor has written something, so that it does not act
        // before anyone listens.
        ASSERT_TRUE(
            waitUntil([&] { return !readTextFile(home.file("seeked.log")).empty(); }, 5000));
    }

public:  // the cases' actions call these
    // A prefix for a shell command that sets the address for that one command only. The quotes are
    // needed because a bus address holds characters such as "=" and ",".
    std::string bus() { return "DBUS_SESSION_BUS_ADDRESS='" + address + "' "; }
    // Error text is merged into the result, which is how startProgram can see "No players". The
    // trailing line break stays on, so callers compare with "Playing\n" and not with "Playing".
    std::string playerctl(const std::string& args) {
        return testRunCommand(bus() + "playerctl -p quorbel " + args + " 2>&1");
    }
    // A Player method call; returns what dbus-send printed (an error says so).
    std::string call(const std::string& method, const std::string& args = "") {
        // With --print-reply dbus-send waits for the answer, so a refusal is already in the
        // returned text. The arguments are in its typed form, such as int64:5000000.
        return testRunCommand(
            bus() +
            "dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quorbel "
            "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player." +
            method + " " + args + " 2>&1");
    }
    std::string status() { return playerctl("status"); }
    // In seconds. Text that does not begin with a number, such as an error message, reads as 0.
    double positionS() { return std::atof(playerctl("position").c_str()); }
    // Returns the track's URL, in which a space stands as %20.
    std::string title() { return playerctl("metadata xesam:url"); }

    // Every PlaybackStatus the player sent, in order.
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        const std::string text = readTextFile(home.file("seeked.log"));
        const std::string key = "string \"PlaybackStatus\"";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            // From the key the scan moves to the next "variant", then to the "string" behind it,
            // and takes what lies between the two quotes: `variant string "Playing"` gives
            // Playing.
            const size_t open = text.find("variant", at);
            const size_t q1 = text.find('"', text.find("string", open));
            const size_t q2 = text.find('"', q1 + 1);
            if (q2 != std::string::npos) out.push_back(text.substr(q1 + 1, q2 - q1 - 1));
        }
        return out;
    }

    // Every Seeked position so far, in ms.
    std::vector<int64_t> seeked() {
        std::vector<int64_t> out;
        const std::string text = readTextFile(home.file("seeked.log"));
        for (size_t at = text.find("member=Seeked"); at != std::string::npos;
             at = text.find("member=Seeked", at + 1)) {
            // "int64 " is six characters long, and the number after it is in microseconds: int64
            // 30000000 becomes 30000 ms. A signal whose value has not reached the log yet is left
            // out and found by a later read.
            const size_t value = text.find("int64 ", at);
            if (value != std::string::npos)
                out.push_back(std::atoll(text.c_str() + value + 6) / 1000);
        }
        return out;
    }

    void xdotool(const std::string& args) {
        EXPECT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    }
    // A tap on the panel at (x, y) of its 320 x 240 frame.
    void tap(int x, int y) {
        const std::string window =
            testRunCommand("xdotool search --onlyvisible --class quorbel | head -1");
        ASSERT_FALSE(window.empty());
        // The window id came with a line break, which substr cuts off; left in, it would end the
        // shell command early. Move and click go in one xdotool call, with the coordinates counted
        // from the window's corner.
        xdotool("mousemove --window " + window.substr(0, window.size() - 1) + " " +
                std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // A console line typed on the hooked keyboard.
    void console(const std::string& line) {
        // The same hotkey opens the console and closes it again at the end, so each call has to
        // leave the console as it found it.
        xdotool("key ctrl+shift+l");
        platSleepMs(300);  // the keyboard grab is taken on the hotkey thread
        // The quotes matter: these lines begin with "#", which the shell would otherwise take as
        // the start of a comment.
        xdotool("type --delay 20 '" + line + "'");
        xdotool("key Return");
        platSleepMs(200);
        xdotool("key ctrl+shift+l");
    }

    TestProcess program, monitor;
    std::string address;
    // 0 until the daemon runs. TearDown must not pass that on, because kill with pid 0 signals the
    // whole process group, the test included.
    int daemonPid = 0;
};

TEST_F(MprisProgram, PlayPauseAndVolumeActWhileStopped) {
    startProgram();
    // Nothing has played yet, so the value has to be held by the player and then used for the
    // first track.
    playerctl("volume 0.3");
    EXPECT_EQ(playerctl("volume"), "0.300000\n") << "kept while stopped";
    playerctl("play-pause");
    EXPECT_TRUE(waitUntil([&] { return status() == "Playing\n"; }, 5000)) << "started";
    EXPECT_NE(title().find("first.wav"), std::string::npos) << title();
    EXPECT_EQ(playerctl("volume"), "0.300000\n") << "the track started at the kept volume";
    playerctl("stop");
    EXPECT_TRUE(waitUntil([&] { return status() == "Stopped\n"; }, 5000));
    playerctl("play-pause");
    EXPECT_TRUE(waitUntil([&] { return status() == "Playing\n"; }, 5000)) << "again from a stop";
}

TEST_F(MprisProgram, TheStatusStaysPlayingFromOneTrackToTheNext) {
    std::string library = "#EXTPYL:qrbplaylist\r\n";
    // Six tracks of half a second give five changes from one track to the next, each a chance for
    // a false "Stopped".
    for (int i = 0; i < 6; ++i) {
        const std::string track = home.file("short" + std::to_string(i) + ".wav");
        writeTone(track, 0.5);
        library += track + "\r\n";
    }
    writeTextFile(home.file("qrbplaylist.m3u8"), library);
    // A slow frame rate: the end of a track waits longest for the next one.
    startProgram("[general]\nfps = 5\nmoverlaytime = 3600000\nidletimeout = 3600\nresume = 0\n",
                 {home.file("short0.wav")});
    ASSERT_TRUE(waitUntil([&] { return status() == "Playing\n"; }, 5000));
    // The listener hears of every track, however busy the machine.
    ASSERT_TRUE(waitUntil(
        [&] {
            // short5.wav is the last of the six, so once the log names it all the changes lie
            // behind.
            return readTextFile(home.file("seeked.log")).find("short5.wav") != std::string::npos;
        },
        20000));
    ASSERT_TRUE(waitUntil([&] { return status() == "Stopped\n"; }, 5000)) << "the last one ended";
    // playerctl may report the stop before the monitor's text has reached the file, so the log
    // gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return !statuses().empty(); }, 2000));
    // One stop, at the end; before it at most the start (when the listener
    // came before the first track played).
    std::vector<std::string> heard = statuses();
    // {"Playing", "Stopped"} becomes {"Stopped"} and passes. A stop between two tracks, as in
    // {"Stopped", "Playing", "Stopped"}, is kept and fails the comparison.
    if (heard.size() > 1 && heard.front() == "Playing") heard.erase(heard.begin());
    EXPECT_EQ(heard, (std::vector<std::string>{"Stopped"}))
        << readTextFile(home.file("seeked.log"));
}

TEST_F(MprisProgram, OpenUriPlaysWhatTheCommandLineTakesAndRefusesTheRest) {
    ASSERT_EQ(mkdir(home.file("album").c_str(), 0755), 0);
    writeTone(home.file("album/a.wav"), 20);
    writeTone(home.file("album/b.wav"), 20);
    writeTone(home.file("x y.wav"), 20);
    startProgram();
    // The accepted forms are an escaped file URI, a folder and a plain path. The refused ones are
    // a missing file, loose words, broken percent escapes and a URI that names another host.
    const struct {
        std::string uri;
        bool taken;
        const char* plays;  // what then plays
    } cases[] = {
        {"file://" + home.file("x%20y.wav"), true, "x%20y.wav"},
        {"file://" + home.file("album"), true, "album/a.wav"},
        {home.file("second.wav"), true, "second.wav"},
        {"file://" + home.file("missing.wav"), false, nullptr},
        {"just some words", false, nullptr},
        {"file://" + home.file("bad%zz%2"), false, nullptr},
        {"file://elsewhere" + home.file("second.wav"), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::string reply = call("OpenUri", "string:'" + c.uri + "'");
        // dbus-send begins its output with "Error" when a call is refused, so the word is found at
        // 0 then and not at all for an accepted call.
        EXPECT_EQ(reply.find("Error"), c.taken ? std::string::npos : 0) << reply;
        if (c.plays == nullptr) continue;
        // The status alone would prove nothing, since the track of the case before may still be
        // playing; the URL has to change as well.
        EXPECT_TRUE(waitUntil(
            [&] { return status() == "Playing\n" && title().find(c.plays) != std::string::npos; },
            5000))
            << title();
    }
    // The library is read only after the program has ended, so that the file holds what it saved
    // on its way out. The exit code must be 0.
    ASSERT_EQ(testProcessStop(&program, SIGTERM, 10000), 0);
    program.pid = -1;
    const std::string saved = library();
    // Only a.wav was seen playing, so b.wav in the saved library shows that the rest of the folder
    // was added too.
    EXPECT_NE(saved.find("album/b.wav"), std::string::npos) << "the folder came whole\n" << saved;
    EXPECT_NE(saved.find("x y.wav"), std::string::npos) << saved;
    for (const char* junk : {"missing.wav", "just some words", "bad", "elsewhere"})
        EXPECT_EQ(saved.find(junk), std::string::npos) << junk << " kept\n" << saved;
}

// The action gets the fixture as an argument, so the table can hold plain lambdas that need not
// capture the running case.
struct SeekCase {
    const char* how;
    std::function<void(MprisProgram*)> act;
    int64_t lowMs, highMs;  // where the new position may lie (the track plays on meanwhile)
};

// In MPRIS a change of Position is not sent with PropertiesChanged, so a desktop learns of a jump
// only from Seeked. Each way to jump must therefore send that signal with the position it reached.
TEST_F(MprisProgram, EveryJumpInTheTrackIsToldAsSeekedWithItsNewPosition) {
    startProgram();
    playerctl("play");
    ASSERT_TRUE(waitUntil([&] { return status() == "Playing\n"; }, 5000));
    const std::string id = playerctl("metadata mpris:trackid");
    ASSERT_NE(id.find("/org/quorbel/track/"), std::string::npos) << id;
    // Drops the line break, so that the id can stand inside the SetPosition call. MPRIS has a
    // player ignore a SetPosition whose track id is not the current one.
    const std::string track = id.substr(0, id.size() - 1);

    // The order matters, as a relative jump starts where the last one ended: 30 s, back 10 to
    // about 20, on 5 to about 25, then set to 40 and 50, back 15 to about 35, on 10 to about 45.
    // Set positions are allowed 200 ms either way; relative ones get seconds of room above,
    // because the track plays on between the steps.
    const SeekCase cases[] = {
        {"playerctl position 30", [](MprisProgram* t) { t->playerctl("position 30"); }, 29800,
         30200},
        {"playerctl position 10-", [](MprisProgram* t) { t->playerctl("position 10-"); }, 19500,
         23000},
        {"D-Bus Seek +5 s", [](MprisProgram* t) { t->call("Seek", "int64:5000000"); }, 24500,
         29000},
        {"D-Bus SetPosition 40 s",
         [track](MprisProgram* t) {
             t->call("SetPosition", "objpath:" + track + " int64:40000000");
         },
         39800, 40200},
        {"console time 0:50", [](MprisProgram* t) { t->console("#time 0:50"); }, 49800, 50200},
        {"console rw 15", [](MprisProgram* t) { t->console("#rw 15"); }, 34500, 39000},
        {"console ff 10", [](MprisProgram* t) { t->console("#ff 10"); }, 44500, 51000},
        // The bar spans x 10..310 of the panel; its middle is the middle of the track.
        {"the panel's position bar", [](MprisProgram* t) { t->tap(160, 52); }, 27000, 33000},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.how);
        const size_t before = seeked().size();
        c.act(this);
        ASSERT_TRUE(waitUntil([&] { return seeked().size() > before; }, 5000))
            << "no Seeked\n"
            << testProcessOutput(program);
        // The count taken before the action is the index of the first signal after it, so signals
        // of earlier steps are not mistaken for this one.
        const int64_t at = seeked()[before];
        EXPECT_GE(at, c.lowMs);
        EXPECT_LE(at, c.highMs);
        // The position is asked for later, by another playerctl process, while the track plays on;
        // the 2.5 s cover that delay.
        EXPECT_NEAR(positionS() * 1000, static_cast<double>(at), 2500.0) << "Position agrees";
    }
}

TEST_F(MprisProgram, TheChapterButtonsAreToldAsSeekedAtTheChapterTheyReach) {
    const std::string film = writeChapteredFilm(home.path());
    if (film.empty()) GTEST_SKIP() << "ffmpeg could not make the film";
    startProgram("[general]\nmoverlaytime = 3600000\nidletimeout = 3600\nresume = 0\n", {film});
    ASSERT_TRUE(waitUntil([&] { return status() == "Playing\n" && positionS() > 0.3; }, 5000));
    // The chapter buttons show once the chapters are known; then back to the
    // start, so that the next chapter is the second.
    platSleepMs(700);
    // The rewind sends a Seeked of its own. Waiting for it here keeps it out of the counts taken
    // in the loop below.
    const size_t rewound = seeked().size();
    playerctl("position 0");
    ASSERT_TRUE(waitUntil([&] { return seeked().size() > rewound; }, 5000));
    // Next chapter (right of fast forward), then previous (left of rewind):
    // each lands on a chapter's start (0, 2 or 4 s; previous goes back one
    // more within a chapter's first moments), ahead of or behind where the
    // film was.
    const struct {
        const char* how;
        int x, y;
        int direction;
    } taps[] = {
        {"next chapter", 261, 84, 1},
        {"previous chapter", 60, 84, -1},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.how);
        const size_t before = seeked().size();
        // Taken just before the tap, to check afterwards that the jump went the right way and not
        // only onto some chapter's start.
        const int64_t fromMs = static_cast<int64_t>(positionS() * 1000);
        // A button the page has not shown yet takes no tap: tap again.
        bool told = false;
        // At most three taps with 2 s of waiting each. The loop ends with the first signal,
        // because one tap more would move on to yet another chapter.
        for (int round = 0; round < 3 && !told; ++round) {
            tap(t.x, t.y);
            told = waitUntil([&] { return seeked().size() > before; }, 2000);
        }
        ASSERT_TRUE(told) << testProcessOutput(program);
        const int64_t at = seeked()[before];
        // Rounds to the nearest multiple of 2 s by integer division: 2130 gives 3130 / 2000 = 1,
        // so 2000, and 3900 gives 4900 / 2000 = 2, so 4000.
        const int64_t chapterStart = (at + 1000) / 2000 * 2000;
        EXPECT_NEAR(static_cast<double>(at), static_cast<double>(chapterStart), 400.0);
        if (t.direction > 0)
            EXPECT_GT(at, fromMs);
        else
            EXPECT_LT(at, fromMs);
        EXPECT_NEAR(positionS() * 1000, static_cast<double>(at), 1500.0) << "Position agrees";
    }
}

}  // namespace
