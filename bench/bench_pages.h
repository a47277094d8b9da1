// The program's pages opened on the default skin as start-up opens them, but
// without a device, for benchmarks of what a render turn costs.
#pragma once

#include <unistd.h>

#include <cstdio>

#include "app/handlers.h"
#include "app/page_table.h"
#include "core/actions.h"
#include "core/frame_background.h"
#include "core/pages.h"
#include "media/player_session.h"
#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/image_cache.h"

struct BenchPages {
    AppState* state = nullptr;
    bool ok = false;
    char savedDir[4096] = {};

    /** Opens the pages; with a library, the playlist manager and tag store
     *  exist with the root playlist displayed and playing. `beforeOpen` runs
     *  once the pages are registered and before they open (stand-ins, data).
     *  Sets and returns `ok`. */
    template <typename BeforeOpen>
    bool open(bool withLibrary, BeforeOpen beforeOpen) {
        // Skin images are found relative to the program folder.
        if (getcwd(savedDir, sizeof savedDir) == nullptr || chdir(QUORBEL_SOURCE_DIR) != 0)
            return false;
        state = appStateNew();
        if (state == nullptr) return false;
        state->display.handle = lOpen("qrbskin/data/", "qrbskin/data/");
        if (state->display.handle == nullptr) return false;
        state->display.mainFrame = lNewFrame(state->display.handle, 320, 240, kPixFormatArgb);
        state->player = playerSessionNew();
        playerSessionReset(state->player);
        if (state->display.mainFrame == nullptr || !uiStart(&state->ui)) return false;
        if (withLibrary) {
            state->library.playlists = playlistManagerNew();
            state->library.tagStore = tagStoreNew();
            if (state->library.playlists == nullptr || state->library.tagStore == nullptr)
                return false;
            tagStoreSetArtFree(state->library.tagStore,
                               [](void* f) { lDeleteFrame(static_cast<Frame*>(f)); });
            state->library.displayedPlaylist = libraryCreateRoot(state->library.playlists);
            state->library.playingPlaylist = state->library.displayedPlaylist;
        }
        pagesRegisterAll(state, state->display.mainFrame);
        if (!beforeOpen(this)) return false;
        appInstallHandlers(state);
        state->loop.running.store(1);
        pagesOpenAll(state);
        markActivity(state);
        ok = true;
        return ok;
    }

    ~BenchPages() {
        if (state != nullptr) {
            state->loop.running.store(0);
            pagesCloseAll(state);
            uiStop(&state->ui);
            playlistManagerFree(state->library.playlists);
            tagStoreFree(state->library.tagStore);
            lDeleteFrame(state->display.mainFrame);
            if (state->display.handle != nullptr) lClose(state->display.handle);
            playerSessionFree(state->player);
            appStateFree(state);
        }
        if (savedDir[0] != '\0' && chdir(savedDir) != 0) std::perror("chdir");
    }

    /** Gives the track at `path` loaded artwork: a size x size square in a
     *  shade of its own with a white diagonal. False when it cannot. */
    bool attachArt(const char* path, int size, int seed) {
        TrackTagStore* store = state->library.tagStore;
        Frame* art = lNewFrame(state->display.handle, size, size, kPixFormatVideo);
        if (art == nullptr) return false;
        lDrawRectangleFilled(art, 0, 0, size - 1, size - 1,
                             0xFF203040u + static_cast<uint32_t>(seed % 200));
        lDrawLine(art, 0, 0, size - 1, size - 1, 0xFFFFFFFFu);
        tagStoreLock(store);
        ArtSlot* slot = artSlotAcquire(store, pathHash(path));
        const bool linked = slot != nullptr && tagAttachArt(store, path, slot);
        if (linked) {
            slot->image = art;
            slot->state = 1;
        } else {
            lDeleteFrame(art);
        }
        tagStoreUnlock(store);
        return linked;
    }

    /** One render turn as the main loop draws it: background, current page,
     *  overlay, figures. */
    void renderTurn() { frameRender(state, state->display.mainFrame); }
};
