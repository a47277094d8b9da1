// Drawing the Playlists page: the fling, one row per occupied slot from the
// top row (cover, number, name, track count), the hit rectangles, and the
// requests for the tracks of playlists without a cover. A frame costs the
// rows shown: slots are stepped from the top row, covers come from the
// thumbnail cache or by hash from the tag store.
#include <algorithm>
#include <cstdio>

#include "core/page_draw.h"
#include "pages/playlist_page.h"
#include "pages/playlist_page_internal.h"
#include "pages/playlists_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {

constexpr int kFont = kPixFontList;
constexpr int kTextGap = 7;
constexpr int kRowGap = 3;
constexpr int kCoverAsk = 8;  // tracks 0..8 are asked for a playlist without a cover

enum : int {
    kColName = 0,
    kColDetail = 1,
    kColPlaying = 2,
    kColDisplayed = 3,
    kColNoCover = 4,
    kColShade = 5,
};

uint32_t colour(const AppState* state, int index) {
    return swatchColour(&state->ui, kPagePlaylists, index);
}

struct ListView {
    int top;
    int offset;
    int rowHeight;
    int pitch;
};

// Steps the fling and keeps the top row on an occupied slot within the
// library. Manager and page locks held.
ListView advanceScroll(PlaylistPageData* page, PlaylistGestureWords* words,
                       PlaylistManager* manager, int total) {
    plpage::stepFling(page, words);
    const int rowHeight = static_cast<int>(page->rowHeight);
    const int pitch = rowHeight + kRowGap;
    while (page->pixelOffset <= -pitch) {
        const int next = playlistManagerNext(manager, page->topRow);
        if (next < 0) {
            page->pixelOffset = 0;
            break;
        }
        page->topRow = next;
        page->pixelOffset += pitch;
    }
    while (page->pixelOffset > 1) {
        const int previous = playlistManagerPrev(manager, page->topRow);
        if (previous < 0) {
            page->pixelOffset = 0;
            break;
        }
        page->topRow = previous;
        page->pixelOffset -= pitch;
    }
    plpage::clampTopRow(page, total);
    if (playlistManagerGet(manager, page->topRow) == nullptr) {
        const int next = playlistManagerNext(manager, page->topRow);
        page->topRow = next >= 0 ? next : std::max(playlistManagerFirst(manager), 0);
    }
    return ListView{page->topRow, page->pixelOffset, rowHeight, pitch};
}

struct RowContext {
    AppState* state;
    Frame* frame;
    PlaylistPageData* page;
    TrackTagStore* store;
    const ListView* view;
    int lineHeight;
};

// The cover of one row at the row's left, centred in it; returns its width.
// Playlist and store locks held.
int drawCover(const RowContext& rc, Playlist* playlist, int y, int* coverY, int* coverH) {
    Frame* frame = rc.frame;
    const int rowH = rc.view->rowHeight;
    const Frame* thumb = nullptr;
    if (playlistCoverArt(rc.store, playlist, false) != nullptr)
        thumb = plpage::artThumb(rc.page, rc.store, playlist->coverHash, rc.page->zoom);
    const Frame* image = thumb != nullptr ? thumb : findImage(&rc.state->ui, rc.page->noArtId);
    if (image != nullptr) {
        *coverY = y + std::max(0, (rowH - image->height) / 2);
        *coverH = image->height;
        if (thumb != nullptr) {
            lDrawImage(image, frame, 0, *coverY);
        } else {
            blendImage(image, frame, 0, *coverY, image->width - 1, image->height - 1);
        }
        return image->width;
    }
    *coverY = y;
    *coverH = rowH;
    const uint32_t box = colour(rc.state, kColNoCover);
    lDrawRectangleFilled(frame, 0, y, rowH - 1, y + rowH - 1, box);
    lDrawRectangle(frame, 0, y, rowH - 1, y + rowH - 1, box);
    return rowH;
}

// One row: cover, frame, the three lines. Manager lock held.
void drawRow(const RowContext& rc, Playlist* playlist, int slot, int y) {
    Frame* frame = rc.frame;
    const AppState* s = rc.state;
    char name[kTextMax];
    int count = 0;
    int coverW = 0, coverY = y, coverH = rc.view->rowHeight;
    if (playlistLock(playlist)) {
        if (rc.store != nullptr && tagStoreLock(rc.store)) {
            coverW = drawCover(rc, playlist, y, &coverY, &coverH);
            tagStoreUnlock(rc.store);
        } else {
            coverW = drawCover(rc, playlist, y, &coverY, &coverH);
        }
        playlistGetName(playlist, name, sizeof name);
        count = playlistGetCount(playlist);
        playlistUnlock(playlist);
    } else {
        name[0] = '\0';
    }
    const bool playing = slot == s->library.playingPlaylist;
    if (playing || slot == s->library.displayedPlaylist) {
        const uint32_t edge = colour(s, playing ? kColPlaying : kColDisplayed);
        lDrawRectangle(frame, 0, coverY - 1, coverW, coverY + coverH, edge);
        lDrawRectangle(frame, 1, coverY, coverW - 1, coverY + coverH - 1, edge);
    }
    const int tx = coverW + kTextGap;
    int ty = coverY + (coverH - 3 * rc.lineHeight) / 2;
    PixLib* lib = s->display.handle;
    lSetForegroundColour(lib, colour(s, kColDetail));
    lPrintf(frame, tx, ty, kFont, 0, "%i:", slot + 1);
    ty += rc.lineHeight;
    lSetForegroundColour(lib, colour(s, kColName));
    if (name[0] != '\0') lPrintf(frame, tx, ty, kFont, 0, "%s", name);
    ty += rc.lineHeight;
    lSetForegroundColour(lib, colour(s, kColDetail));
    lPrintf(frame, tx, ty, kFont, 0, "(%i)", count);
}

// The rows from the top row down; fills the hit table and returns the
// last slot drawn (or -1). Manager lock held.
int drawRows(const RowContext& rc, PlaylistManager* manager, PlaylistRowRect* rects) {
    Frame* frame = rc.frame;
    const ListView& v = *rc.view;
    int y = 1 + v.offset;
    int slot = v.top;
    int drawn = 0;
    int last = -1;
    while (slot >= 0 && y < frame->height - 2) {
        Playlist* playlist = playlistManagerGet(manager, slot);
        if (playlist != nullptr) {
            drawRow(rc, playlist, slot, y);
            if (drawn < kRowRectCount - 1)
                rects[drawn++] = PlaylistRowRect{0, y, frame->width - 1, y + v.pitch - 1, slot};
            last = slot;
            y += v.pitch;
        }
        slot = playlistManagerNext(manager, slot);
    }
    rects[drawn] = PlaylistRowRect{0, 0, 0, 0, -1};
    return last;
}

// The worker is asked for the first tracks of the shown playlists that
// have no cover yet; a later frame finds the artwork. Manager lock held.
void askForCovers(AppState* state, PlaylistManager* manager, int top, int last) {
    for (int slot = top; slot >= 0 && slot <= last; slot = playlistManagerNext(manager, slot)) {
        Playlist* playlist = playlistManagerGet(manager, slot);
        if (playlist != nullptr && playlist->coverHash == 0)
            playlistPageRequestMissing(state, playlist, 0, kCoverAsk);
    }
}

}  // namespace

void playlistsPageRender(AppState* state, Frame* frame, void* data) {
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    if (page == nullptr || page->lock == nullptr) return;
    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetForegroundColour(lib, colour(state, kColName));
    lSetBackgroundColour(lib, colour(state, kColShade));

    PlaylistManager* manager = plpage::manager(state);
    if (manager != nullptr && playlistManagerLock(manager)) {
        PlaylistGestureWords* words = playlistGestureWords(manager->view);
        const int total = playlistManagerGetTotal(manager);  // the one pass over the slots
        if (total > 0 && words != nullptr) {
            setTextShade(lib, colour(state, kColShade));
            ListView view;
            {
                plpage::PageLock hold(page);
                view = advanceScroll(page, words, manager, total);
            }
            PixFontMetrics metrics{};
            lGetFontMetrics(lib, kFont, &metrics);
            const RowContext rc{state, frame,
                                page,  plpage::store(state),
                                &view, metrics.height + metrics.lineSpacing};
            PlaylistRowRect rects[kRowRectCount];
            const int last = drawRows(rc, manager, rects);
            {
                plpage::PageLock hold(page);
                std::copy(rects, rects + kRowRectCount, words->rowRects);
                page->lastDrawnRow = last;
            }
            clearTextEffect(lib);
            if (metaAskDue(&page->coverAsk, view.top, state->loop.lastFrameTime))
                askForCovers(state, manager, view.top, last);
        } else if (words != nullptr) {
            plpage::PageLock hold(page);
            words->rowRects[0] = PlaylistRowRect{0, 0, 0, 0, -1};
        }
        playlistManagerUnlock(manager);
    }

    ControlList* list = controlListOf(&state->ui, kPagePlaylists);
    if (list != nullptr) {
        drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
    }
}
