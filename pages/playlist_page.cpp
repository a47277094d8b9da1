// The Playlist page's life (open, close), its buttons and the operations
// other pages and the commands call.
#include "pages/playlist_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/meta_worker.h"
#include "pages/playlist_page_internal.h"
#include "pages/playlists_page.h"
#include "pages/shelf_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/swatch.h"

// Builds and tears down the scrolling playlist page and carries out the scroll, zoom, reset and
// mark operations called from elsewhere. Scroll position, speed and zoom live in the page data
// under the page's lock, while drag and fling words live in each playlist's view under that
// playlist's lock. Where locks nest, the order is manager, playlist, page. Opening creates the
// page's lock before the worker that fetches track details; closing detaches the worker under that
// lock, frees it, and gives up the lock last. A null lock or worker is how the other calls notice
// that the page is not open.
static_assert(sizeof(PlaylistGestureWords) <= sizeof(PlaylistViewState::pageWords),
              "the page's words must fit in a view state");

namespace {

constexpr float kZoomStep = 0.1f;
constexpr float kZoomWrap = 1.05f;
constexpr int kThumbStartSize = 8;
constexpr int kRowFrameHeight = 20;

struct Button {
    int32_t id;
    const char* image;
    bool repeat;
    bool backdrop;
};
// In the order they are placed: each one's place follows the one before.
const Button kButtons[kPlControlCount] = {
    {kPlClose, "media/close.png", false, true},
    {kPlOverlay, "media/plctrlon.png", false, true},
    {kPlPrevious, "media/plprev.png", true, false},
    {kPlNext, "media/plnext.png", true, false},
};

// Stacks the buttons down the right edge: on an 800 wide frame a 40 wide close button goes to x
// 758, the overlay button 6 below its bottom. Images must be loaded first, as their sizes set the
// places.
void placeButtons(ControlList* list, const Frame* frame) {
    Control* c = list->controls;
    const int x = frame->width - controlWidth(&c[kPlClose]) - 2;
    moveControl(&c[kPlClose], x, 0);
    moveControl(&c[kPlOverlay], x, controlBottom(list, kPlClose) + 6);
    moveControl(&c[kPlPrevious], x, controlBottom(list, kPlOverlay) + 6);
    moveControl(&c[kPlNext], controlRight(list, kPlPrevious) + 1, controlY(&c[kPlPrevious]));
}

// The previous or next occupied slot of the library, wrapping around.
int stepSlot(PlaylistManager* manager, int from, int direction) {
    const int total = playlistManagerGetTotal(manager);
    // Stays -1 when no slot is found, and switchPlaylist then changes nothing.
    int slot = -1;
    if (direction < 0) {
        // Stepping back from slot 0, or from a negative selection, skips the search and goes
        // straight to wrapping.
        slot = from > 0 ? playlistManagerPrev(manager, from) : -1;
        if (slot < 0)
            slot = playlistManagerGet(manager, total - 1) != nullptr
                       ? total - 1
                       : playlistManagerPrev(manager, playlistManagerCapacity(manager));
    } else {
        slot = from < total - 1 ? playlistManagerNext(manager, from) : -1;
        if (slot < 0) slot = playlistManagerFirst(manager);
    }
    return slot;
}

void switchPlaylist(AppState* state, int direction) {
    PlaylistManager* manager = plpage::manager(state);
    if (manager == nullptr || !playlistManagerLock(manager)) return;
    Playlist* playlist = nullptr;
    // With fewer than two playlists there is nothing to switch to, and the current one keeps its
    // scroll position.
    if (playlistManagerGetTotal(manager) >= 2 && manager->view != nullptr) {
        const int slot = stepSlot(manager, manager->view->selected, direction);
        if (slot >= 0) {
            manager->view->selected = slot;
            // Must be set before the calls below: playlistPageScrollTo finds its playlist through
            // this slot.
            state->library.displayedPlaylist = slot;
            playlist = playlistManagerGet(manager, slot);
        }
    }
    if (playlist != nullptr) {
        // The manager's lock is still held here and both this call and playlistPageReset take it
        // again, so it has to be a lock that one thread can nest.
        playlistPageScrollTo(state, 0);
        playlistPageReset(state, playlist, 0);
        playlistsPageMoveTo(state, state->library.displayedPlaylist);
    }
    playlistManagerUnlock(manager);
}

}  // namespace

namespace plpage {

bool openScroll(AppState* state, PlaylistPageData* page, const Frame* frame, float zoom) {
    // Made before the frames, so a failure here leaves nothing behind to free.
    page->lock = mutexCreate();
    if (page->lock == nullptr) return false;
    for (ArtThumb& thumb : page->artThumbs) {
        thumb.frame =
            lNewFrame(state->display.handle, kThumbStartSize, kThumbStartSize, kPixFormatVideo);
        thumb.hash = 0;
        // Below any zoom that playlistPageSetZoom or playlistPageZoomStep can store, so a fresh
        // thumb cannot match one of those.
        thumb.zoom = -1.0f;
    }
    page->rowFrame =
        lNewFrame(state->display.handle, frame->width, kRowFrameHeight, kPixFormatVideo);
    page->zoom = zoom;
    page->rowHeight = rowHeightFor(zoom);
    page->topRow = 0;
    page->pixelOffset = 0;
    page->dragState = kDragIdle;
    page->drawnTopRow = 0;
    return true;
}

// No thread may hold the page's lock when this runs. Clearing the pointer afterwards turns away
// later calls, which test it before locking.
void closeScroll(PlaylistPageData* page) {
    lDeleteFrame(page->rowFrame);
    page->rowFrame = nullptr;
    for (ArtThumb& thumb : page->artThumbs) {
        lDeleteFrame(thumb.frame);
        thumb = ArtThumb{};
    }
    mutexFree(page->lock);
    page->lock = nullptr;
}

// Zoom 1.0 gives 219 and 0.1 gives 21.9; 0.05 and below give the fixed 13. Just above the limit
// the result dips under 13, as 0.055 gives about 12, which rowPitchFor evens out.
float rowHeightFor(float zoom) {
    return zoom > 0.05f ? zoom * 219.0f : 13.0f;
}

// Distance from one row to the next in whole pixels: the fraction is cut before 3 is added, so
// 21.9 gives 24, and anything up to 13 gives 16.
int rowPitchFor(float rowHeight) {
    return static_cast<int>(std::max(13.0f, rowHeight)) + 3;
}

// With 10 rows a top row of 12 becomes 9; with no rows it becomes 0. The pixel offset is dropped
// only when the row had to move, so ordinary scrolling within the list keeps its partial row.
void clampTopRow(PlaylistPageData* page, int rows) {
    if (page->topRow < 0) {
        page->topRow = 0;
        page->pixelOffset = 0;
    } else if (page->topRow > rows - 1) {
        page->topRow = std::max(rows - 1, 0);
        page->pixelOffset = 0;
    }
}

PlaylistManager* manager(AppState* state) {
    return mediaPlaylists(state);
}
TrackTagStore* store(AppState* state) {
    return mediaTagStore(state);
}

int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)control;
    (void)kind;
    // Events that follow too closely are swallowed before they act, which also limits how fast a
    // repeating button can step.
    if (event->interval < kMinHandlerInterval) return 0;
    switch (id) {
        case kPlOverlay:
            setOverlay(state, kPageSecondaryControl);
            break;
        case kPlClose:
            goBack(state);
            // Clears the overlay as well, so that none stays up over the page gone back to.
            setOverlay(state, kPageNone);
            break;
        case kPlPrevious:
            switchPlaylist(state, -1);
            break;
        case kPlNext:
            switchPlaylist(state, 1);
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace plpage

// Lays the record over the view's raw words, which the size assertion above makes room for. The
// callers here hold the playlist's lock while they use the result; a missing view gives null.
PlaylistGestureWords* playlistGestureWords(PlaylistViewState* view) {
    // The words are only ever read and written through this record.
    return view != nullptr ? reinterpret_cast<PlaylistGestureWords*>(view->pageWords) : nullptr;
}

// The player started another track: mark it and fetch its details first.
static void playingTrackNote(AppState* state, const Notification& note, void*) {
    playlistPageSetPlaying(state, note.playlist, note.index);
}

int32_t playlistPageOpen(AppState* state, Frame* frame, void* data) {
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    // The one failure that stops the page from opening. Without a control list it opens with no
    // buttons, and without a worker it opens with no details being fetched.
    if (!plpage::openScroll(state, page, frame, kZoomStart)) return 0;
    page->noArtZoom = -1.0f;

    ControlList* list = createControlList(&state->ui, kPagePlaylist, kPlControlCount);
    if (list != nullptr) {
        const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
        for (const Button& b : kButtons) {
            Control* c = &list->controls[b.id];
            const bool loaded = (loadControlImages(&state->ui, c, b.image, nullptr) & 1) != 0;
            setControl(c, b.id, loaded, b.repeat, kEffectNone, plpage::controlHandler);
            setHoverShadow(c, shadow, 2, 1, 1);
            if (b.backdrop) setBackdrop(c, 6);
        }
        placeButtons(list, frame);
    }
    loadSkinImage(&state->ui, "noart128x128.png", &page->noArtId);

    page->worker = metaWorkerNew(state);
    // A start result of 0 means failure; it is reported and the page carries on.
    if (page->worker != nullptr && metaWorkerStart(page->worker) == 0)
        std::fprintf(stderr, "quorbel: the metadata worker could not start\n");
    // Subscribed last, so that a note arriving at once finds the lock and the worker in place.
    notifySubscribe(state, kNotifyPlayingTrack, playingTrackNote, nullptr);
    return 1;
}

// The order matters: first no more notes, then no more worker, then the controls and frames, and
// the page's lock at the end because detaching the worker still needs it.
int32_t playlistPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    notifyUnsubscribe(state, kNotifyPlayingTrack, playingTrackNote, nullptr);
    MetaWorker* worker = page->worker;
    {
        plpage::PageLock hold(page);
        // From here on playlistPageWorker returns null, so new requests are dropped instead of
        // reaching a freed worker.
        page->worker = nullptr;
    }
    // Done outside the page's lock, so threads that want the lock do not wait for the worker to be
    // freed.
    metaWorkerFree(worker);
    destroyControlList(&state->ui, kPagePlaylist);
    lDeleteFrame(page->noArtScaled);
    page->noArtScaled = nullptr;
    plpage::closeScroll(page);
    return 1;
}

PlaylistPageData* playlistPageData(AppState* state) {
    return static_cast<PlaylistPageData*>(pageData(state, kPagePlaylist));
}

MetaWorker* playlistPageWorker(AppState* state) {
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr) return nullptr;
    plpage::PageLock hold(page);
    return page->worker;
}

// Not a pure lookup: if the displayed slot is empty, the first occupied slot becomes the displayed
// one. Null means that no playlist could be found.
Playlist* playlistPageDisplayed(AppState* state) {
    PlaylistManager* manager = plpage::manager(state);
    if (manager == nullptr) return nullptr;
    Playlist* playlist = playlistManagerGet(manager, state->library.displayedPlaylist);
    if (playlist == nullptr) {
        const int first = playlistManagerFirst(manager);
        if (first < 0) return nullptr;
        state->library.displayedPlaylist = first;
        playlist = playlistManagerGet(manager, first);
    }
    return playlist;
}

// Stops leftover motion, repairs the selection and restarts the detail requests at `index`. The
// top row is left alone, so a caller that also wants to scroll calls playlistPageScrollTo, as
// switchPlaylist does.
void playlistPageReset(AppState* state, Playlist* playlist, int index) {
    if (playlist == nullptr) return;
    // The library's selection follows the playlist shown, so that the next
    // and previous buttons step from it.
    PlaylistManager* manager = plpage::manager(state);
    if (manager != nullptr && playlistManagerLock(manager)) {
        const int slot = playlistManagerIndexOf(manager, playlist);
        if (slot >= 0 && manager->view != nullptr) manager->view->selected = slot;
        playlistManagerUnlock(manager);
    }
    PlaylistPageData* page = playlistPageData(state);
    if (playlistLock(playlist)) {
        PlaylistViewState* view = playlist->view;
        if (view != nullptr) {
            if (page != nullptr && page->lock != nullptr) {
                plpage::PageLock hold(page);
                PlaylistGestureWords* words = playlistGestureWords(view);
                words->dragDx = words->dragDy = 0;
                words->flingWord = 0;
            }
            // A list that shrank to 10 entries loses a selection of 10 or more; -1 stands for
            // none.
            if (view->selected >= playlistGetCount(playlist)) view->selected = -1;
        }
        playlistUnlock(playlist);
    }
    MetaWorker* worker = playlistPageWorker(state);
    // Cancelled before the new range is queued, so that requests for the former playlist do not
    // hold it up.
    cancelMetaRequests(worker, kMetaMaskAll, false);
    requestMetaRange(state, worker, playlist, index, index + plpage::kRequestAhead);
    albumShelfFollow(state, index);
}

// Jumps to a row and ends any movement. The index is stored without a range check; clampTopRow is
// what brings a top row back into the list.
void playlistPageScrollTo(AppState* state, int index) {
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr) return;
    PlaylistManager* manager = plpage::manager(state);
    if (manager == nullptr || !playlistManagerLock(manager)) return;
    Playlist* playlist = playlistPageDisplayed(state);
    if (playlistLock(playlist)) {
        plpage::PageLock hold(page);
        page->pixelOffset = 0;
        page->topRow = index;
        page->velocity = 0.0f;
        PlaylistGestureWords* words = playlistGestureWords(playlist->view);
        // Cleared along with the velocity, or a fling in progress could carry the list away from
        // the row just set.
        if (words != nullptr) words->flingWord = 0;
        playlistUnlock(playlist);
    } else {
        // Without the playlist's lock the page still scrolls; only the fling word, which that lock
        // guards, stays untouched.
        plpage::PageLock hold(page);
        page->pixelOffset = 0;
        page->topRow = index;
        page->velocity = 0.0f;
    }
    playlistManagerUnlock(manager);
}

void playlistPageScrollButton(AppState* state, int direction) {
    PlaylistPageData* page = playlistPageData(state);
    PlaylistManager* manager = plpage::manager(state);
    if (page == nullptr || page->lock == nullptr || manager == nullptr ||
        !playlistManagerLock(manager))
        return;
    Playlist* playlist = playlistPageDisplayed(state);
    if (playlistLock(playlist)) {
        plpage::PageLock hold(page);
        // Moves 5 pixels at once and leaves the rest to the fling. The velocity is 5 either way
        // and the sign sits in the fling word: direction -1 gives offset -5 and word -10, while 0
        // counts as forward.
        page->pixelOffset += direction < 0 ? -5 : 5;
        page->velocity = 5.0f;
        PlaylistGestureWords* words = playlistGestureWords(playlist->view);
        if (words != nullptr) words->flingWord = direction < 0 ? -10 : 10;
        playlistUnlock(playlist);
    }
    playlistManagerUnlock(manager);
}

void playlistPageZoomStep(AppState* state) {
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr) return;
    plpage::PageLock hold(page);
    // Whole tenths, so that ten steps come back to where they started.
    float zoom = std::round(page->zoom * 10.0f) / 10.0f + kZoomStep;
    // From 0 the steps run 0.1, 0.2 and so on to 1.0, and the next returns to 0. An odd value
    // joins the grid first: 0.34 becomes 0.4.
    if (zoom > kZoomWrap) zoom = 0.0f;
    page->zoom = zoom;
}

void playlistPageSetZoom(AppState* state, float zoom) {
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr) return;
    plpage::PageLock hold(page);
    // Only the lower end is limited. A zoom of 2.0 is kept, and the next playlistPageZoomStep
    // takes it to 0.
    page->zoom = zoom < 0.0f ? 0.0f : zoom;
}

// The result 0 can mean the smallest zoom or a page that is not open.
float playlistPageZoom(AppState* state) {
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr) return 0.0f;
    plpage::PageLock hold(page);
    return page->zoom;
}

void playlistPageSetPlaying(AppState* state, Playlist* playlist, int index) {
    if (playlistLock(playlist)) {
        // An index outside the list leaves the former mark in place.
        if (playlist->view != nullptr && index >= 0 && index < playlistGetCount(playlist))
            playlist->view->playing = index;
        playlistUnlock(playlist);
    }
    MetaWorker* worker = playlistPageWorker(state);
    if (worker == nullptr || playlist == nullptr) return;
    // Comes before the request, which could otherwise be cancelled along with the older ones.
    cancelMetaRequests(worker, kMetaMaskDone, true);
    requestMetaRange(state, worker, playlist, index, index);
}

// Adds to what is queued without cancelling anything, and returns 0 when there is no worker.
int playlistPageRequestMeta(AppState* state, Playlist* playlist, int first, int last) {
    MetaWorker* worker = playlistPageWorker(state);
    if (worker == nullptr) return 0;
    return requestMetaRange(state, worker, playlist, first, last);
}

// Limits repeated requests for one place to one a second. After asking for row 3 at 5000, row 3 is
// refused at 5999 and allowed at 6000, while row 4 is allowed at once. A refusal leaves the pacer
// unchanged, so asking often does not lengthen the wait.
bool metaAskDue(MetaAskPacer* pacer, int where, float nowMs) {
    constexpr float kAgainMs = 1000.0f;
    // The last test lets a request through when the clock reads earlier than the stored time,
    // instead of blocking until it catches up.
    if (pacer->asked && pacer->where == where && nowMs - pacer->at < kAgainMs && nowMs >= pacer->at)
        return false;
    pacer->asked = true;
    pacer->where = where;
    pacer->at = nowMs;
    return true;
}

int playlistPageRequestMissing(AppState* state, Playlist* playlist, int first, int last) {
    MetaWorker* worker = playlistPageWorker(state);
    TrackTagStore* store = plpage::store(state);
    if (worker == nullptr || playlist == nullptr) return 0;
    // Together with the loop's start this trims the range: -3 to 50 in a list of 20 becomes 0 to
    // 19, and an empty list gives no passes.
    last = std::min(last, playlistGetCount(playlist) - 1);
    int queued = 0;
    for (int i = std::max(first, 0); i <= last; ++i) {
        // Entries whose title the store can fill in need no worker. Requesting the others one by
        // one leaves such entries out of the middle of a range; without a store each entry is
        // requested.
        if (store != nullptr && metaFillKnownTitle(state, playlist, i)) continue;
        queued += requestMetaRange(state, worker, playlist, i, i);
    }
    return queued;
}
