// The pages opened as at start-up, with a real libvlc instance (a silent audio
// output), a library holding the root playlist, a tag store, and a folder of
// small generated media:
//
//   album/01 first.wav   3 s      album/cover.txt   not media
//   album/02 second.ogg  3 s      album/clip.mp4    video, 2 s
//   album/03 third.flac  10 s     album/disc2/04 fourth.wav  3 s
//
// Input goes through dispatchInput as the input thread delivers it; waiting
// runs the due deferred actions as the main loop would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/main_loop.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "page_fixture.h"
#include "platform/platform.h"
#include "playlist/library.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/keep_plugins.h"
#include "support/temp_dir.h"

class PlayingFixture : public PageFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testKeepPluginsLoaded());
        media = new TempDir();
        ASSERT_TRUE(media->ok());
        const std::string album = media->file("album");
        const std::string script =
            "set -e; cd '" + media->path() +
            "'; mkdir -p album/disc2;"
            " sox -n -r 8000 -c 1 'album/01 first.wav' synth 3 sine 440;"
            " sox -n -r 8000 -c 1 'album/02 second.ogg' synth 3 sine 550;"
            " sox -n -r 8000 -c 1 'album/03 third.flac' synth 10 sine 660;"
            " sox -n -r 8000 -c 1 'album/disc2/04 fourth.wav' synth 3 sine 770;"
            " echo 'liner notes' > album/cover.txt;"
            " cp '" QUORBEL_TEST_DATA "/media/quad320.mp4' album/clip.mp4";
        ASSERT_EQ(std::system(script.c_str()), 0) << "sox and the test clip are needed";
    }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }

    void beforeOpen() override {
        // ALSA's null device: silent, yet with the software volume and mute
        // the volume buttons read back (the dummy output has neither).
        setenv(kVlcArgsVariable, "--aout=alsa --alsa-audio-device=null --no-video-title-show", 1);
        ASSERT_EQ(playerStart(state->player), 1);
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        ASSERT_TRUE(state->library.playlists != nullptr && state->library.tagStore != nullptr);
        const int root = libraryCreateRoot(state->library.playlists);
        state->library.displayedPlaylist = root;
        state->library.playingPlaylist = -1;
    }

    // As at exit: the track stops before the pages close; the instance and
    // the library go after them (the playlist page's metadata worker uses
    // both until it stops).
    void TearDown() override {
        if (state == nullptr) return;
        PlayerSession* p = state->player;
        playerStopForExit(state);
        EXPECT_EQ(p->refusedCalls.load(), 0) << "libvlc was driven from its own thread";
        state->loop.running.store(0);
        pagesCloseAll(state);
        playerShutdown(p);
        playlistManagerFree(state->library.playlists);
        tagStoreFree(state->library.tagStore);
        uiStop(&state->ui);
        lDeleteFrame(state->display.mainFrame);
        lClose(state->display.handle);
        playerSessionFree(state->player);
        appStateFree(state);
        state = nullptr;
        ASSERT_EQ(chdir(savedDir), 0);
    }

    static std::string file(const std::string& name) { return media->file(name); }

    Playlist* root() { return playlistManagerGet(state->library.playlists, 0); }

    /** Appends the files to the root playlist. */
    void queue(std::initializer_list<const char*> names) {
        for (const char* name : names) ASSERT_GE(playlistAdd(root(), file(name).c_str()), 0);
    }

    /** Runs due actions (as the main loop does between frames) until `done`
     *  holds or timeoutMs passed; returns done(). */
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
        const uint64_t end = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
        while (!done()) {
            if (platMonotonicNs() > end) return false;
            platSleepMs(5);
            runDueActions(state, nowMs(state));
        }
        return true;
    }
    bool waitForState(int32_t play) {
        return waitFor([&] { return state->player->playState.load() == play; });
    }
    /** True once libvlc itself reports the state (its event has arrived). */
    bool waitForVlc(libvlc_state_t vlc) {
        return waitFor([&] { return vlcPlayerGetState(state->player) == vlc; });
    }

    /** A touch at panel (x, y) as the input thread hands it on. */
    int32_t press(int x, int y, int32_t kind = kEventPress) {
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.interval = 1000;
        ev.penUp = kind == kEventPress ? 0 : 1;
        return dispatchInput(&ev, kind, state);
    }

    static TempDir* media;
};

inline TempDir* PlayingFixture::media = nullptr;
