// The Playlists page's life (open, close), its touch rules, the operations
// other pages call, and the cover search it shares with the playlists
// shelf.
#include "pages/playlists_page.h"

#include <algorithm>
#include <cstdlib>

#include "core/pages.h"
#include "pages/playlist_page.h"
#include "pages/playlist_page_internal.h"
#include "pages/shelf_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/swatch.h"

namespace {

// Turns touches into scrolling or into opening a playlist, and finds the cover that stands for a
// playlist. Input passes through in stages: the gesture is recorded, a press is offered to the
// buttons, then the list follows the finger and a release may open the row noted at the press. The
// hit table comes from the last drawn frame and is read under manager and page locks, taken in
// that order. Both locks are released while the buttons handle a press.
constexpr int kCoverTracks = 10;  // the first tracks a cover is looked for in
constexpr int kLastTracks = 4;    // and, on the shelf, the last ones
constexpr int kTapDistance = 10;  // a finger moving further drags the list

// A block without a lock counts as no page, so callers need only one null test before they take
// the page lock.
PlaylistPageData* blockOf(AppState* state) {
    PlaylistPageData* page = static_cast<PlaylistPageData*>(pageData(state, kPagePlaylists));
    return page != nullptr && page->lock != nullptr ? page : nullptr;
}

int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)control;
    (void)kind;
    // Drops activations that follow too closely, so that one touch does not go back two pages. A
    // missing event passes as a real activation.
    if (event != nullptr && event->interval < plpage::kMinHandlerInterval) return 0;
    if (id == kPlsClose) {
        goBack(state);
        setOverlay(state, kPageNone);
    }
    return 0;
}

// The slot of the row under (x, y) in the last frame's hit table, or -1.
// Page lock held.
int slotAt(const PlaylistGestureWords* words, int x, int y) {
    for (const PlaylistRowRect& r : words->rowRects) {
        // The table ends at the first negative index; entries after it are left over and must not
        // be matched.
        if (r.index < 0) break;
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return r.index;
    }
    return -1;
}

// A tap on a row: that playlist is shown on the Playlist page from its top.
void openSlot(AppState* state, PlaylistManager* manager, int slot) {
    Playlist* playlist = playlistManagerGet(manager, slot);
    // The slot was noted at the press and may have been emptied before the finger lifted.
    if (playlist == nullptr) return;
    if (manager->view != nullptr) manager->view->selected = slot;
    state->library.displayedPlaylist = slot;
    playlistPageScrollTo(state, 0);
    playlistPageReset(state, playlist, 0);
    shelfMoveTo(state, kPagePlaylistsShelf, slot);
    showPage(state, kPagePlaylist);
}

const Frame* loadedArt(TrackTagStore* store, uint32_t hash) {
    const ArtSlot* slot = hash != 0 ? tagGetArt(store, hash) : nullptr;
    return slot != nullptr && slot->state != 0 ? static_cast<const Frame*>(slot->image) : nullptr;
}

}  // namespace

const Frame* playlistCoverArt(TrackTagStore* store, Playlist* playlist, bool alsoLast) {
    if (store == nullptr || playlist == nullptr) return nullptr;
    if (const Frame* art = loadedArt(store, playlist->coverHash)) return art;
    // Cleared before the search, so a playlist left without artwork has hash 0, the sign by which
    // the page's drawing asks the worker for its first tracks.
    playlist->coverHash = 0;
    const int count = playlistGetCount(playlist);
    const int first = std::min(count, kCoverTracks);
    // Keeps the two searches from overlapping. With 50 tracks the second runs from 49 down to 46;
    // with 12 the limit is max(10, 8) = 10, so it tries 11 and 10; with 10 or fewer, or without
    // alsoLast, it does not run.
    const int last = alsoLast ? std::max(first, count - kLastTracks) : count;
    auto take = [&](int index) {
        const uint32_t hash = playlistGetHash(playlist, index);
        const Frame* art = loadedArt(store, hash);
        if (art != nullptr) playlist->coverHash = hash;
        return art;
    };
    for (int i = 0; i < first; ++i) {
        if (const Frame* art = take(i)) return art;
    }
    for (int i = count - 1; i >= last; --i) {
        if (const Frame* art = take(i)) return art;
    }
    return nullptr;
}

int32_t playlistsPageOpen(AppState* state, Frame* frame, void* data) {
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    if (!plpage::openScroll(state, page, frame, kPlaylistsZoom)) return 0;

    ControlList* list = createControlList(&state->ui, kPagePlaylists, kPlsControlCount);
    // Without a control list the page still opens, only without its close button.
    if (list != nullptr) {
        Control* c = &list->controls[kPlsClose];
        const bool loaded = (loadControlImages(&state->ui, c, "media/close.png", nullptr) & 1) != 0;
        setControl(c, kPlsClose, loaded, 0, kEffectNone, controlHandler);
        setHoverShadow(c, swatchColour(&state->ui, kPagePlaylist, 1), 2, 1, 1);
        setBackdrop(c, 6);
        moveControl(c, frame->width - 70, 6);
    }
    loadSkinImage(&state->ui, "noart66x66.png", &page->noArtId);
    return 1;
}

int32_t playlistsPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    destroyControlList(&state->ui, kPagePlaylists);
    plpage::closeScroll(page);
    return 1;
}

int32_t playlistsPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    PlaylistPageData* page = blockOf(state);
    PlaylistManager* manager = plpage::manager(state);
    if (page == nullptr || event == nullptr || manager == nullptr) return 0;
    const bool press = (kind & 0xFFF) == kEventPress;
    {
        plpage::PageLock hold(page);
        if (!gestureTake(event, press, &page->lastGesture)) return 0;
    }
    if (!playlistManagerLock(manager)) return 0;
    PlaylistGestureWords* words = playlistGestureWords(manager->view);
    bool take = words != nullptr;
    if (take) {
        plpage::PageLock hold(page);
        take = plpage::trackGesture(page, words, event, press);
    }
    // Released before the buttons get the press, because controlHandler changes the page and
    // overlay and should not run under the library lock.
    playlistManagerUnlock(manager);
    if (!take) return 0;

    bool byControl = false;
    if (press)
        byControl = dispatchToControls(controlListOf(&state->ui, kPagePlaylists), &state->ui, event,
                                       kEventPress) != 0;
    if (!playlistManagerLock(manager)) return 0;
    int open = -1;
    {
        plpage::PageLock hold(page);
        plpage::followFinger(page, words, event);
        // A row opens when the finger lifts without having moved the list:
        // opening at the press would leave no way to drag the list.
        if (press) page->pressedRow = -1;
        // A press taken by a button, or one too soon after the last, notes no row, so its release
        // opens nothing.
        if (press && !byControl && event->interval > plpage::kMinPressInterval)
            page->pressedRow = slotAt(words, event->x, event->y);
        if ((kind & 0xFFF) == kEventRelease) {
            // The row is the one under the press, not under the release. A drag of 10 pixels still
            // counts as a tap, 11 does not.
            if (std::abs(words->dragDy) <= kTapDistance) open = page->pressedRow;
            page->pressedRow = -1;
        }
    }
    // Done after the page lock is released but with the manager still locked, as the playlist
    // pointer is looked up and used inside.
    if (open >= 0) openSlot(state, manager, open);
    playlistManagerUnlock(manager);
    return 0;
}

void playlistsPageMoveTo(AppState* state, int slot) {
    PlaylistPageData* page = blockOf(state);
    PlaylistManager* manager = plpage::manager(state);
    if (page != nullptr && manager != nullptr && playlistManagerLock(manager)) {
        PlaylistGestureWords* words = playlistGestureWords(manager->view);
        plpage::PageLock hold(page);
        // Only the lower end is limited here; the next frame's scroll step clamps the upper end
        // and moves an empty slot to an occupied one. Velocity and fling word are reset too, or a
        // running fling would carry the list away again.
        page->topRow = std::max(slot, 0);
        page->pixelOffset = 0;
        page->velocity = 0.0f;
        if (words != nullptr) words->flingWord = 0;
        playlistManagerUnlock(manager);
    }
    // Called after both locks are released, and also when this page is not open, so the shelf
    // follows in either case.
    shelfMoveTo(state, kPagePlaylistsShelf, slot);
}

int playlistsPageTop(AppState* state) {
    PlaylistPageData* page = blockOf(state);
    if (page == nullptr) return 0;
    plpage::PageLock hold(page);
    return page->topRow;
}
