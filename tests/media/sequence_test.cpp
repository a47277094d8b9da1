// Track sequencing with a real playlist: the end of a track, errors, random
// play, previous and next, entry options, reopening in place, the hand-off to
// the external player, and a stress run of opening, stopping and stepping.
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/media_library.h"
#include "media/track_steps.h"
#include "media/vlc_ops.h"
#include "media_fixture.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

class SequenceTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        ASSERT_TRUE(state->library.playlists != nullptr && state->library.tagStore != nullptr);
        playlist = playlistManagerCreate(state->library.playlists, "tracks");
        ASSERT_NE(playlist, nullptr);
        state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
        state->library.displayedPlaylist = state->library.playingPlaylist;
        state->actions[kActionTrackEnded].handler = [](AppState* s) {
            ++endCount;
            trackEnded(s);
        };
        endCount = 0;
    }
    void TearDown() override {
        // Nothing may play, nor send events, once the library is gone.
        if (state->player->playState.load() != kPlayStopped) playerStop(state->player);
        playerRelease(state->player);
        playlistManagerFree(state->library.playlists);
        tagStoreFree(state->library.tagStore);
        state->library.playlists = nullptr;
        state->library.tagStore = nullptr;
        MediaFixture::TearDown();
    }
    void add(const std::vector<std::string>& paths) {
        for (const std::string& p : paths) ASSERT_GE(playlistAdd(playlist, p.c_str()), 0);
    }
    int playing() { return mediaPlayingIndex(playlist); }
    int start(int index) {
        mediaSetPlayingIndex(playlist, index);
        return playEntry(state, playlist, index);
    }
    bool waitEnds(int count, int timeoutMs) {
        return pumpUntil([&] { return endCount >= count; }, timeoutMs);
    }
    // libvlc reports Playing a moment after the open; on a busy machine that
    // moment can be long.
    bool waitPlaying(int timeoutMs = 5000) {
        return pumpUntil([&] { return state->player->playState.load() == kPlayPlaying; },
                         timeoutMs);
    }

    Playlist* playlist = nullptr;
    static int endCount;
};
int SequenceTest::endCount = 0;

TEST_F(SequenceTest, EndOfAudioMovesOnAndStopsAfterTheLast) {
    add({mediaFile("tone.wav"), mediaFile("tone.flac"), mediaFile("tone.wav")});
    ASSERT_EQ(start(0), 1);
    ASSERT_TRUE(waitEnds(1, 5000));
    EXPECT_TRUE(waitPlaying());
    EXPECT_EQ(playing(), 1);
    ASSERT_TRUE(waitEnds(3, 8000));
    pump(300);
    EXPECT_EQ(endCount, 3);
    EXPECT_EQ(playing(), 2);  // stays on the last entry
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    // The length became a tag of the track.
    char length[64];
    tagGetByPath(state->library.tagStore, mediaFile("tone.flac").c_str(), kTagLength, length,
                 sizeof length);
    EXPECT_STREQ(length, "0:01");
}

TEST_F(SequenceTest, RandomPlayKeepsPlayingAnEntryOfThePlaylist) {
    add({mediaFile("tone.wav"), mediaFile("tone.flac"), mediaFile("tone.wav"),
         mediaFile("tone.flac")});
    state->randomPlay = 1;
    ASSERT_EQ(start(3), 1);
    ASSERT_TRUE(waitEnds(2, 8000));  // past the last entry too
    EXPECT_TRUE(waitPlaying());
    EXPECT_GE(playing(), 0);
    EXPECT_LT(playing(), 4);
}

TEST_F(SequenceTest, AVideoThatEndsDoesNotMoveOn) {
    add({mediaFile("quad320.mp4"), mediaFile("tone.wav")});
    ASSERT_EQ(start(0), 1);
    EXPECT_EQ(state->audioOnly, 0);
    ASSERT_TRUE(waitEnds(1, 6000));
    pump(300);
    EXPECT_EQ(endCount, 1);
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

TEST_F(SequenceTest, APlaybackErrorIsReportedAndThePlaylistMovesOn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    add({dir.file("gone.wav"), mediaFile("tone.wav")});
    start(0);
    ASSERT_TRUE(waitEnds(1, 5000));
    EXPECT_TRUE(waitPlaying());
    EXPECT_TRUE(posted(("error playing 1:'" + dir.file("gone.wav") + "'").c_str()));
    EXPECT_EQ(playing(), 1);
}

// A text file named as a video: libvlc "plays" it to its end at once without
// a single stream. Such a track is reported and passed over as an audio
// track's error is; where nothing is left the media controls name it.
TEST_F(SequenceTest, ATrackThatCannotBePlayedIsPassedOverAndWhereNothingIsLeftNamed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir.file("notes.mp4")) << "a shopping list\n";
    std::ofstream(dir.file("list.avi")) << "another list\n";
    state->timing.overlayTimeMs = 60000;  // the media controls stay up
    const struct Case {
        const char* name;
        std::vector<std::string> tracks;
        bool random;
        int ends;           // track ends before playback settles
        const char* error;  // the status notice
        int playing;        // the entry then playing; -1 none
        const char* shown;  // what the media controls say, null nothing
    } cases[] = {
        {"a video before an audio track",
         {dir.file("notes.mp4"), mediaFile("tone.wav")},
         false,
         1,
         "error playing 1:'",
         1,
         nullptr},
        {"the last track",
         {mediaFile("tone.wav"), dir.file("notes.mp4")},
         false,
         2,
         "error playing 2:'",
         -1,
         "could not play 'notes.mp4'"},
        {"random play over tracks that all fail",
         {dir.file("notes.mp4"), dir.file("list.avi")},
         true,
         2,
         "error playing ",
         -1,
         "could not play '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playlistClear(playlist);
        add(c.tracks);
        state->randomPlay = c.random ? 1 : 0;
        endCount = 0;
        ASSERT_EQ(start(0), 1);
        ASSERT_TRUE(waitEnds(c.ends, 8000)) << endCount;
        EXPECT_TRUE(posted(c.error));
        if (c.playing >= 0) {
            EXPECT_TRUE(waitPlaying());
            EXPECT_EQ(playing(), c.playing);
            EXPECT_FALSE(state->player->failureShown.load());
        } else {
            pump(300);
            EXPECT_EQ(endCount, c.ends) << "nothing more is tried";
            EXPECT_EQ(state->player->playState.load(), kPlayStopped);
            EXPECT_TRUE(state->player->failureShown.load());
            EXPECT_EQ(std::string(state->player->failureText).rfind(c.shown, 0), 0u)
                << state->player->failureText;
            EXPECT_EQ(currentPage(state), kPagePrimaryControl);
        }
        playerStop(state->player);
    }
    // The next track opened clears what the controls said.
    playlistClear(playlist);
    add({mediaFile("tone.wav")});
    ASSERT_EQ(start(0), 1);
    EXPECT_FALSE(state->player->failureShown.load());
    state->randomPlay = 0;
}

TEST_F(SequenceTest, PreviousAndNextWrapAroundThePlayingPlaylist) {
    add({mediaFile("tone.wav"), mediaFile("quad320.mp4"), mediaFile("tone.flac")});
    mediaSetPlayingIndex(playlist, 2);
    trackStepNext(state);
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(state->audioOnly, 1);
    trackStepPrevious(state);
    EXPECT_EQ(playing(), 2);
    trackStepPrevious(state);
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(state->audioOnly, 0);
    EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
    state->library.playingPlaylist = -1;  // nothing playing: nothing happens
    trackStepNext(state);
    EXPECT_EQ(playing(), 1);
}

TEST_F(SequenceTest, OptionBlocksStayOptionsOfTheirOwnMedium) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // A playlist may ask where to start, but not to write files.
    const std::string sneaky =
        mediaFile("long.mp4") + " <sout=#file{dst=" + dir.file("out.ts") + "},sout-keep>";
    add({sneaky});
    ASSERT_TRUE(playlistSetOptions(playlist, 0, "<start-time=6>", true));
    ASSERT_EQ(start(0), 1);
    ASSERT_TRUE(pumpUntil([&] { return state->player->position.load() > 0.0f; }, 4000));
    EXPECT_GT(state->player->position.load(), 0.6f);
    pump(300);
    struct stat info;
    EXPECT_NE(stat(dir.file("out.ts").c_str(), &info), 0) << "an option block wrote a file";
}

TEST_F(SequenceTest, RestartInPlaceKeepsThePositionAndTheVolume) {
    add({mediaFile("long.mp4")});
    ASSERT_EQ(start(0), 1);
    ASSERT_TRUE(pumpUntil([&] { return vlcPlayerGetPosition(state->player) > 0.0f; }, 3000));
    playerSeek(state->player, 0.5f);
    ASSERT_TRUE(pumpUntil([&] { return vlcPlayerGetPosition(state->player) >= 0.5f; }, 3000));
    EXPECT_EQ(playerSetVolume(state->player, 30), 30);
    restartInPlace(state);
    EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
    EXPECT_TRUE(pumpUntil([&] { return vlcPlayerGetPosition(state->player) >= 0.5f; }, 3000));
    EXPECT_EQ(state->player->volume.load(), 30);
}

// The start-up resume cues a track and then applies the settings, whose
// visualisation reopens it in place: it stays cued, paused at its place.
TEST_F(SequenceTest, RestartInPlaceOfACuedTrackKeepsItCuedAtItsPlace) {
    add({mediaFile("long.mp4")});
    playerCueNextOpen(state->player, 3000);
    ASSERT_EQ(start(0), 1);
    ASSERT_TRUE(pumpUntil([&] { return vlcPlayerGetState(state->player) == libvlc_Paused; }, 3000));
    restartInPlace(state);
    ASSERT_TRUE(pumpUntil([&] { return vlcPlayerGetState(state->player) == libvlc_Paused; }, 3000));
    pump(300);
    EXPECT_EQ(vlcPlayerGetState(state->player), libvlc_Paused) << "it does not start playing";
    EXPECT_EQ(state->player->playState.load(), kPlayPaused);
    EXPECT_EQ(playerGetTimeMs(state->player), 3000);
    playerTogglePause(state->player);
    ASSERT_TRUE(pumpUntil([&] { return vlcPlayerGetTime(state->player) > 0; }, 3000));
    EXPECT_GE(vlcPlayerGetTime(state->player), 2500) << "it plays on from its place";
}

TEST_F(SequenceTest, HandOffGivesTheLocationAsOneArgumentAfterTheOptions) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // A stand-in for the external player that writes down its arguments.
    const std::string log = dir.file("args.txt");
    const std::string fake = dir.file(kExternalPlayer);
    {
        std::ofstream script(fake);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log
               << ".part'\nmv '" << log << ".part' '" << log << "'\n";
    }
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string path = std::string(getenv("PATH") != nullptr ? getenv("PATH") : "");
    setenv("PATH", (dir.path() + ":" + path).c_str(), 1);

    add({"-rf ~.ogg <sout=#file{dst=x}>"});
    mediaSetPlayingIndex(playlist, 0);
    const int started = handOff(state);
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(started, 1);
    ASSERT_TRUE(pumpUntil([&] { return std::ifstream(log).good(); }, 5000));
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    const std::vector<std::string> expected = {"--qt-start-minimized", "--qt-system-tray", "--",
                                               "-rf ~.ogg", ":start-time=0.000000"};
    EXPECT_EQ(args, expected);
}

TEST_F(SequenceTest, StressOpenStopAndNextNeverHangs) {
    add({mediaFile("tone.wav"), mediaFile("quad320.mp4"), mediaFile("tone.ogg"),
         mediaFile("quad720.mp4"), mediaFile("tone.flac")});
    state->visual = 1;  // audio brings a visualisation's video output too
    // A watchdog: every stop must come back within 2 s; a hang ends the run.
    std::atomic<uint64_t> stopStarted{0};
    std::atomic<bool> done{false};
    std::atomic<int> slowStops{0};
    std::thread watchdog([&] {
        while (!done.load()) {
            const uint64_t started = stopStarted.load();
            if (started != 0) {
                const uint64_t ms = (platMonotonicNs() - started) / 1000000u;
                if (ms > 2000 && slowStops.load() == 0) slowStops.store(1);
                if (ms > 20000) {
                    std::fprintf(stderr, "watchdog: libvlc stop hung for 20 s\n");
                    std::abort();
                }
            }
            platSleepMs(20);
        }
    });
    // `make tsan` runs it longer: QUORBEL_STRESS_CYCLES=1000.
    const char* cyclesText = std::getenv("QUORBEL_STRESS_CYCLES");
    const int cycles =
        cyclesText != nullptr && std::atoi(cyclesText) > 0 ? std::atoi(cyclesText) : 300;
    int failedOpens = 0, wrongEntries = 0, cycle = 0;
    for (; cycle < cycles && slowStops.load() == 0; ++cycle) {
        trackStepNext(state);
        // The end of a short track may move on by itself: any entry is fine.
        wrongEntries += playing() < 0 || playing() >= 5;
        failedOpens += state->player->mediaReady.load() != 1;
        pump(cycle % 3 == 0 ? 40 : 2);  // sometimes stop at once, sometimes once it runs
        stopStarted.store(platMonotonicNs());
        playerStop(state->player);
        stopStarted.store(0);
    }
    done.store(true);
    watchdog.join();
    EXPECT_EQ(slowStops.load(), 0) << "a libvlc stop took more than 2 s";
    EXPECT_EQ(cycle, cycles);
    EXPECT_EQ(failedOpens, 0);
    EXPECT_EQ(wrongEntries, 0);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

}  // namespace
