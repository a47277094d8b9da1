// The pages opened as at start-up over a library made in the test: named
// playlists of tracks in a folder that does not exist (their metadata counts
// as retrieved, so the worker leaves them alone) with artwork pictures drawn
// here and put straight into the tag store's art slots. Time is synthetic:
// each frame advances the main loop's frame clock by what the test says.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/player_session.h"
#include "page_fixture.h"
#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

class LibraryPages : public PageFixture {
protected:
    static void SetUpTestSuite() {
        // libvlc unloads its plugins with its last instance, and what they
        // keep then reads as leaked; one instance held for the run keeps them.
        setenv(kVlcArgsVariable, "--aout=adummy", 1);
        static libvlc_instance_t* const keeper = libvlc_new(0, nullptr);
        (void)keeper;
    }
    void beforeOpen() override {
        ASSERT_EQ(playerStart(state->player), 1);
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        ASSERT_TRUE(state->library.playlists != nullptr && state->library.tagStore != nullptr);
        tagStoreSetArtFree(state->library.tagStore,
                           [](void* f) { lDeleteFrame(static_cast<Frame*>(f)); });
        state->library.displayedPlaylist = libraryCreateRoot(state->library.playlists);
        state->library.playingPlaylist = -1;
    }
    void TearDown() override {
        if (state != nullptr) {
            state->loop.running.store(0);
            pagesCloseAll(state);  // stops the worker before the library goes
            playerShutdown(state->player);
            afterPagesClosed();
            PlaylistManager* playlists = state->library.playlists;
            TrackTagStore* tags = state->library.tagStore;
            PageFixture::TearDown();
            playlistManagerFree(playlists);
            tagStoreFree(tags);
        }
    }

    /** What a derived fixture stops once the pages closed and before the
     *  library goes. */
    virtual void afterPagesClosed() {}

    static std::string trackPath(const std::string& list, int i) {
        return "/nonexistent-quorbel/" + list + "/" + std::to_string(i + 1) + " track.mp3";
    }

    /** One artwork picture: bands and a diagonal, different for every seed. */
    Frame* makeArt(int w, int h, int seed) {
        Frame* f = lNewFrame(state->display.handle, w, h, kPixFormatArgb);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t band = static_cast<uint32_t>((x * 4 / w + y * 3 / h + seed) % 4);
                uint32_t c = 0xFF000000u | (0x40u + band * 0x30u) << 16 |
                             (0x90u - band * 0x20u) << 8 | ((0x30u + seed * 0x38u) & 0xFFu);
                if (std::abs(x * h - y * w) < w * 6) c = 0xFFF0F0E0u;
                f->ops->setPixel(f, x, y, c);
            }
        }
        return f;
    }
    /** Gives the track at `path` loaded artwork of w x h. */
    void attachArt(const std::string& path, int w, int h, int seed) {
        TrackTagStore* store = state->library.tagStore;
        Frame* art = makeArt(w, h, seed);
        ASSERT_TRUE(tagStoreLock(store));
        ArtSlot* slot = artSlotAcquire(store, pathHash(path.c_str()));
        const bool linked = slot != nullptr && tagAttachArt(store, path.c_str(), slot);
        if (linked) {
            slot->image = art;
            slot->state = 1;
        } else {
            lDeleteFrame(art);
        }
        tagStoreUnlock(store);
        ASSERT_TRUE(linked);
    }

    /** A playlist (the root one for the root's name) with titled tracks;
     *  `artSeeds[i]` >= 0 gives track i artwork of that seed. */
    Playlist* addPlaylist(const std::string& name, int tracks,
                          const std::vector<int>& artSeeds = {}) {
        Playlist* list = playlistManagerCreate(state->library.playlists, name.c_str());
        EXPECT_NE(list, nullptr);
        for (int i = 0; i < tracks; ++i) {
            const std::string path = trackPath(name, i);
            const int at = playlistAdd(list, path.c_str());
            EXPECT_GE(at, 0);
            const std::string title = name + " song " + std::to_string(i + 1);
            playlistSetTitle(list, at, title.c_str(), true);
            tagAdd(state->library.tagStore, path.c_str(), kTagTitle, title.c_str(), true);
            tagAdd(state->library.tagStore, path.c_str(), kTagLength,
                   ("3:2" + std::to_string(i % 10)).c_str(), true);
            tagAdd(state->library.tagStore, path.c_str(), kTagFileName, "x.mp3", true);
            if (i < static_cast<int>(artSeeds.size()) && artSeeds[i] >= 0) {
                const int seed = artSeeds[i];
                attachArt(path, 248, seed % 3 == 1 ? 160 : 248, seed);
            }
        }
        return list;
    }
    int slotOf(Playlist* list) { return playlistManagerIndexOf(state->library.playlists, list); }

    /** A render turn after `ms` of synthetic time. */
    void frameAfter(double ms) {
        state->loop.lastFrameTime += static_cast<float>(ms);
        renderTurn();
    }
    void frames(int n, double ms = 40.0) {
        for (int i = 0; i < n; ++i) frameAfter(ms);
    }
};
