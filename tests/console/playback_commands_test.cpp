// Commands that drive playback, on real libvlc playing small generated
// files: numbers on the media controls, play, pause, stop, next and back,
// seeking, volume, load and the length scan.
#include <gtest/gtest.h>

#include <string>

#include "../pages/playing_fixture.h"
#include "console/console.h"
#include "core/background_job.h"
#include "core/pages.h"
#include "media/meta_worker.h"
#include "media/player_session.h"
#include "media/sleep_timer.h"
#include "pages/playlist_page.h"
#include "ui/notices.h"
#include "ui/text16.h"

namespace {

// Holds the playlist page's metadata worker: while its lock is held no
// parse starts and no title found by one lands. The lock is recursive, so
// commands run on this thread still queue their requests.
struct MetaWorkerHold {
    // Takes the lock for the lifetime of the object. Without a worker there is nothing to hold,
    // and both constructor and destructor do nothing.
    explicit MetaWorkerHold(AppState* state) : worker(playlistPageWorker(state)) {
        if (worker != nullptr) mutexLock(worker->lock);
    }
    ~MetaWorkerHold() {
        if (worker != nullptr) mutexUnlock(worker->lock);
    }
    MetaWorker* worker;
};

// Adds the console to the playing fixture, so that typed lines reach a real player. Playback moves
// on in the background, which is why the tests poll with waitFor instead of checking once.
class PlaybackCommands : public PlayingFixture {
protected:
    void SetUp() override {
        PlayingFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so this one has to
        // notice the missing state itself.
        if (state == nullptr) return;
        ASSERT_EQ(consoleStart(state), 1);
    }
    // The stop flag goes up first so that a running job ends, then the jobs are stopped, then the
    // console, and last the base fixture takes down what they were using.
    void TearDown() override {
        if (state != nullptr) {
            state->startup.stop.store(1);  // as at exit: a job still running ends
            backgroundJobsStop(state);
            consoleStop(state);
        }
        PlayingFixture::TearDown();
    }
    // Hands the line to the console as typed text. The result is dropped; the tests judge by the
    // player's state and the status lines.
    void run(const std::string& line) {
        const std::u16string text = utf8ToText16(line.c_str());
        submitConsoleLine(state->console.record, text.c_str(), static_cast<int>(text.size()),
                          state);
    }
    // The newest status line. At least one must have been posted before, since the index is
    // lineCount - 1.
    std::string lastStatus() {
        NoticeList* list = state->ui.statusNotices;
        return list->lines[list->lineCount - 1].text;
    }
    int playing() { return root()->view->playing; }
    // Both conditions must hold at the same moment: the state alone could still belong to the
    // track before, and the index alone does not show that playback has started.
    bool playingTrack(int index) {
        return waitFor(
            [&] { return state->player->playState.load() == kPlayPlaying && playing() == index; });
    }
    // A position above 0 shows that the player is moving through the track, which the playing
    // state alone does not.
    bool sounding() {
        return waitFor([&] { return playerGetPosition(state->player) > 0.0f; });
    }
};

TEST_F(PlaybackCommands, NumbersAndTransport) {
    queue({"album/01 first.wav", "album/02 second.ogg", "album/03 third.flac"});
    showPage(state, kPagePrimaryControl);
    // Typed numbers count from 1 and indexes from 0, so "#2" is index 1 and "#play 3" below is
    // index 2.
    run("#2");  // on the media controls a number plays the track
    ASSERT_TRUE(playingTrack(1));
    EXPECT_EQ(state->library.playingPlaylist, 0);
    run("#next");
    ASSERT_TRUE(playingTrack(2));
    run("#back");
    ASSERT_TRUE(playingTrack(1));
    run("#pause");
    EXPECT_TRUE(waitForState(kPlayPaused));
    run("#play");  // resumes
    EXPECT_TRUE(waitForState(kPlayPlaying));
    run("#stop");
    EXPECT_TRUE(waitForState(kPlayStopped));
    run("#play 3");
    ASSERT_TRUE(playingTrack(2));
    EXPECT_EQ(root()->view->selected, -1) << "playing by number clears the selection";
    run("#play 4");  // no such track
    // The queue has three tracks, so number 4 is out of range and the index of the last one played
    // stays.
    EXPECT_EQ(playing(), 2);
}

TEST_F(PlaybackCommands, SeekingAndVolume) {
    queue({"album/03 third.flac"});
    run("#time 5");  // nothing loaded: nothing happens
    // Noted before any volume command, because the value has to come through all three lines
    // unchanged.
    const int volumeBefore = state->player->volume.load();
    for (const char* line : {"#vol 40", "#vol on", "#vol mute"}) {
        run(line);
        EXPECT_EQ(state->player->volume.load(), volumeBefore) << line;
        EXPECT_EQ(lastStatus(),
                  "nothing is playing: the volume stays at " + std::to_string(volumeBefore))
            << line << ": no volume is set while nothing is loaded, and that is told";
    }
    run("#play 1");
    ASSERT_TRUE(playingTrack(0));
    ASSERT_TRUE(sounding());
    // Positions are fractions of the length, so the checks below count on these 10 seconds: 0:05
    // is 0.5, and 2.5 seconds more make 0.75. The bounds leave room for playback going on
    // meanwhile.
    ASSERT_TRUE(waitFor([&] { return state->player->lengthSec.load() == 10; }));
    run("#time 0:05");
    EXPECT_TRUE(waitFor([&] {
        const float p = playerGetPosition(state->player);
        return p >= 0.49f && p < 0.7f;
    })) << playerGetPosition(state->player);
    run("#ff 2.5");
    EXPECT_TRUE(waitFor([&] { return playerGetPosition(state->player) >= 0.74f; }));
    run("#rw 100");  // clamped at the start
    EXPECT_TRUE(waitFor([&] { return playerGetPosition(state->player) < 0.2f; }));
    run("#ff -3");  // not above 0: nothing
    run("#ff x");

    // The rows build on each other, with -1 standing for muted. "#vol on" after a mute gives 50,
    // not the 70 set before it. Numbers are held to the range up to 100 even when too long for an
    // integer, and a negative one mutes. "#vol" alone changes nothing and reports the current
    // state.
    struct Case {
        const char* line;
        int volume;
        const char* message;
    } cases[] = {{"#vol 40", 40, "volume set to 40"},
                 {"#volume:70", 70, "volume set to 70"},
                 {"#vol mute", -1, "volume muted"},
                 {"#vol on", 50, "volume on (50%)"},
                 {"#vol 250", 100, "volume set to 100"},
                 {"#vol off", -1, "volume muted"},
                 {"#vol", -1, "volume muted"},
                 {"#vol 99999999999999999999", 100, "volume set to 100"},
                 {"#vol -99999999999999999999", -1, "volume muted"},
                 {"#vol 30", 30, "volume set to 30"},
                 {"#vol", 30, "volume 30"}};
    for (const auto& c : cases) {
        run(c.line);
        // Read at once, without waiting: the command stores the volume before it returns.
        EXPECT_EQ(state->player->volume.load(), c.volume) << c.line;
        EXPECT_EQ(lastStatus(), c.message) << c.line;
    }
}

TEST_F(PlaybackCommands, LoadPlaysAndGetLengthsScans) {
    {
        // The title the load gives is seen before the metadata worker can
        // replace it with libvlc's.
        MetaWorkerHold hold(state);
        run("#load " + file("album/02 second.ogg"));
        ASSERT_TRUE(playingTrack(0));
        char title[kTextMax];
        EXPECT_EQ(std::string(playlistGetTitle(root(), 0, title, sizeof title)),
                  file("album/02 second.ogg"));
    }
    run("#stop");
    ASSERT_TRUE(waitForState(kPlayStopped));
    // Joins the track loaded above, which gives the two tracks the scan reports.
    queue({"album/01 first.wav"});
    run("#getlengths");
    // The closing status line is awaited first, since the length tag read below is filled in by
    // the scan.
    EXPECT_TRUE(waitFor([&] { return lastStatus() == "2 tracks scanned"; }, 20000)) << lastStatus();
    char length[32];
    EXPECT_STREQ(tagGetByPath(state->library.tagStore, file("album/01 first.wav").c_str(),
                              kTagLength, length, sizeof length),
                 "0:03");
}

TEST_F(PlaybackCommands, GetLengthsRunsBesideTheConsoleAndTheHandOffUntilAQuit) {
    // Tracks that never tell a length: each is given its time to.
    for (int i = 0; i < 40; ++i)
        playlistAdd(root(), ("/nowhere/t" + std::to_string(i) + ".mp3").c_str());
    run("#getlengths");
    // The scan runs as a background job, so the command returns while it is still going and the
    // next lines can be typed.
    ASSERT_TRUE(backgroundJobRunning(state, kJobLengths));
    run("#getlengths");
    EXPECT_EQ(lastStatus(), "track lengths are being fetched already");
    // A second launch's file is taken meanwhile.
    EXPECT_EQ(consoleQueuePath(state, "/nowhere/handed.mp3"), 40);
    state->startup.stop.store(1);
    backgroundJobsStop(state);
    EXPECT_FALSE(backgroundJobRunning(state, kJobLengths));
    // Index 39 is the last of the forty tracks; staying below it means the scan was cut short.
    EXPECT_LT(playing(), 39) << "a quit ends the scan";
}

TEST_F(PlaybackCommands, SleepSetsReportsAndClearsTheTimer) {
    run("#sleep 30");
    // With no timer object the command has nothing to set and says so.
    EXPECT_EQ(lastStatus(), "no sleep timer");
    state->player->sleepTimer = sleepTimerNew(state, false);
    ASSERT_NE(state->player->sleepTimer, nullptr);
    // The order matters: a bare "#sleep" reports what the row before it left. 601 is just past the
    // limit, and 0 counts as off.
    const struct {
        const char* line;
        const char* status;
    } cases[] = {{"#sleep 30", "sleep timer: pause in 30:00"},
                 {"#sleep", "sleep timer: pause in 30:00"},
                 {"#sleep off", "sleep timer off"},
                 {"#sleep", "sleep timer off"},
                 {"#sleep 601", "sleep: minutes 0..600 or off"},
                 {"#sleep soon", "sleep: minutes 0..600 or off"},
                 {"#sleep 0", "sleep timer off"}};
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_EQ(lastStatus(), c.status) << c.line;
    }
    // The test made the timer and frees it here; the null keeps the teardown from meeting a freed
    // pointer.
    sleepTimerFree(state->player->sleepTimer);
    state->player->sleepTimer = nullptr;
}

}  // namespace
