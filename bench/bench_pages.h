// The program's pages opened on the default skin as start-up opens them, but
// without a device, for benchmarks of what a render turn costs.
#pragma once

#include <unistd.h>

#include <cstdio>

#include "core/actions.h"
#include "core/frame_background.h"
#include "core/pages.h"
#include "playlist/library.h"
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
        state->displayHandle = lOpen("qrbskin/data/", "qrbskin/data/");
        if (state->displayHandle == nullptr) return false;
        state->mainFrame = lNewFrame(state->displayHandle, 320, 240, kPixFormatArgb);
        state->player = &state->session;
        playerSessionReset(state->player);
        if (state->mainFrame == nullptr || !uiStart(state)) return false;
        if (withLibrary) {
            state->playlists = playlistManagerNew();
            state->tagStore = tagStoreNew();
            if (state->playlists == nullptr || state->tagStore == nullptr) return false;
            tagStoreSetArtFree(state->tagStore,
                               [](void* f) { lDeleteFrame(static_cast<Frame*>(f)); });
            state->displayedPlaylist = libraryCreateRoot(state->playlists);
            state->playingPlaylist = state->displayedPlaylist;
        }
        pagesRegisterAll(state, state->mainFrame);
        if (!beforeOpen(this)) return false;
        actionsInstall(state);
        state->running.store(1);
        pagesOpenAll(state);
        markActivity(state);
        ok = true;
        return ok;
    }

    ~BenchPages() {
        if (state != nullptr) {
            state->running.store(0);
            pagesCloseAll(state);
            uiStop(state);
            playlistManagerFree(state->playlists);
            tagStoreFree(state->tagStore);
            lDeleteFrame(state->mainFrame);
            if (state->displayHandle != nullptr) lClose(state->displayHandle);
            appStateFree(state);
        }
        if (savedDir[0] != '\0' && chdir(savedDir) != 0) std::perror("chdir");
    }

    /** One render turn: background, current page, overlay, figures. */
    void renderTurn() {
        Frame* frame = state->mainFrame;
        frameDrawBackground(state, frame);
        for (PageId id : {currentPage(state), currentOverlay(state)}) {
            for (PageRecord& rec : state->pages) {
                if (id != kPageNone && rec.inUse && rec.id == id && rec.render != nullptr &&
                    (rec.renderFlags.load() & kCbCallable))
                    rec.render(state, frame, rec.renderData);
            }
        }
        frameDrawFigures(state, frame);
    }
};
