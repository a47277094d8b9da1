// Page 14, "Playlists Shelf": one picture per playlist slot, its cover. The
// middle picture opens that playlist on the album shelf.
#include <cstdio>

#include "core/pages.h"
#include "pages/media_control_page.h"
#include "pages/playlist_page.h"
#include "pages/playlists_page.h"
#include "pages/shelf_page_internal.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {

// Together these bound the slots round the middle whose missing covers are asked for: with slot 10
// in the middle, slots 5 to 14.
constexpr int kAskBefore = 5;
constexpr int kAskAfter = 4;
// Passed on as the last index of a range, so one more track than this is asked for.
// kLastTracksAsked is a count instead: with 20 tracks it gives the range 16 to 19.
constexpr int kFirstTracksAsked = 8;  // tracks 0..8
constexpr int kLastTracksAsked = 4;

PlaylistManager* libraryOf(AppState* state) {
    return state->library.playlists;
}

// The cover of slot `index`, scaled for the strip; the placeholder when the
// playlist has none (unless only a real picture is wanted).
Frame* coverImage(void* user, int index, bool realOnly) {
    // The carousel hands back the shelf that shelf::open gave it as user data.
    ShelfPageData* shelf = static_cast<ShelfPageData*>(user);
    AppState* state = shelf->state;
    PlaylistManager* manager = libraryOf(state);
    TrackTagStore* store = state->library.tagStore;
    Frame* image = nullptr;
    // The locks are taken in the order manager, playlist, tag store and released in reverse. Code
    // that holds several of them has to keep this order, or two threads could wait for each other.
    // If one of them can't be had, image stays null and the slot is treated like one without a
    // cover.
    if (manager != nullptr && store != nullptr && playlistManagerLock(manager)) {
        Playlist* playlist = playlistManagerGet(manager, index);
        if (playlistLock(playlist)) {
            if (tagStoreLock(store)) {
                // The art is scaled into a frame of its own while the store is still locked, so
                // the picture returned does not depend on the store's frame after the unlock.
                image = shelf::scaledArt(state, playlistCoverArt(store, playlist, true));
                tagStoreUnlock(store);
            }
            playlistUnlock(playlist);
        }
        playlistManagerUnlock(manager);
    }
    if (image == nullptr && !realOnly) image = shelf::placeholderCopy(shelf);
    return image;
}

bool decorateCover(void* user, Frame* frame, const CarouselItem* item) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(user);
    const AppState* state = shelf->state;
    // Playing is tested before displayed, so a playlist that is both gets the playing frame.
    if (item->index == state->library.playingPlaylist) {
        shelf::decorate(shelf, frame, item, shelf::kPlayingFrame, 2.0 / 3.0, true);
    } else if (item->index == state->library.displayedPlaylist) {
        shelf::decorate(shelf, frame, item, shelf::kDisplayedFrame, 1.0 / 2.2, true);
    } else {
        shelf::decorate(shelf, frame, item, shelf::kPlainFrame, 1.0, false);
    }
    return true;
}

// The middle picture: that playlist is shown on the album shelf.
void openPlaylist(AppState* state, int slot) {
    PlaylistManager* manager = libraryOf(state);
    if (manager == nullptr || !playlistManagerLock(manager)) return;
    Playlist* playlist = playlistManagerGet(manager, slot);
    if (playlist != nullptr) {
        // The manager's own selection and the library's displayed slot are changed under one lock,
        // so that they name the same playlist.
        if (manager->view != nullptr) manager->view->selected = slot;
        state->library.displayedPlaylist = slot;
    }
    playlistManagerUnlock(manager);
    // The slot may no longer hold a playlist when the tap arrives; then neither page is touched.
    if (playlist == nullptr) return;
    playlistPageScrollTo(state, 0);
    playlistPageReset(state, playlist, 0);
    // The jump to the first track is requested before the album shelf is shown, so that its next
    // frame can already start there.
    shelfMoveTo(state, kPageAlbumShelf, 0);
    showPage(state, kPageAlbumShelf);
}

int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    if (id == kSpClose) {
        goBack(state);
        setOverlay(state, kPageNone);
    } else if (id == kSpPlaying && state->library.playingPlaylist >= 0) {
        // This only leaves a request, which applyRequests() picks up in the next frame. A negative
        // playingPlaylist means there is no slot to glide to.
        shelfGlideTo(state, kPagePlaylistsShelf, state->library.playingPlaylist);
    }
    return 0;
}

// The worker is asked for the first and last tracks of the playlists near
// the middle that have no cover yet. Manager lock held.
void askForCovers(AppState* state, PlaylistManager* manager, int current) {
    // Near either end of the shelf this range runs past the slots that exist; a null playlist is
    // simply passed over.
    for (int slot = current - kAskBefore; slot <= current + kAskAfter; ++slot) {
        Playlist* playlist = playlistManagerGet(manager, slot);
        // A coverHash other than 0 counts as a cover already found, so such a playlist is not
        // asked about again.
        if (playlist == nullptr || playlist->coverHash != 0) continue;
        const int count = playlistGetCount(playlist);
        playlistPageRequestMissing(state, playlist, 0, kFirstTracksAsked);
        playlistPageRequestMissing(state, playlist, count - kLastTracksAsked, count - 1);
    }
}

}  // namespace

int32_t playlistsShelfOpen(AppState* state, Frame* frame, void* data) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(data);
    if (!shelf::open(state, shelf, kPagePlaylistsShelf, coverImage)) return 0;
    // Set after shelf::open, because that is where the carousel gets initialised.
    shelf->carousel.drawHook = decorateCover;
    ControlList* list = createControlList(&state->ui, kPagePlaylistsShelf, kSpControlCount);
    // The page still opens without its buttons; the render method tests the list before it uses
    // it.
    if (list == nullptr) return 1;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylistsShelf, 1);
    Control* close = &list->controls[kSpClose];
    // Bit 0 of the result decides whether the button is enabled, so one whose picture did not load
    // is left disabled.
    const bool closeLoaded =
        (loadControlImages(&state->ui, close, "shelf/close.png", nullptr) & 1) != 0;
    setControl(close, kSpClose, closeLoaded, 0, kEffectNone, controlHandler);
    setHoverShadow(close, shadow, 2, 1, 1);
    // Placed from the right edge, so the width is asked for after the picture is loaded: in a
    // frame 640 wide a button of 30 goes to x 608.
    moveControl(close, frame->width - controlWidth(close) - 2, 2);
    Control* playing = &list->controls[kSpPlaying];
    const bool playingLoaded =
        (loadControlImages(&state->ui, playing, "shelf/splplaying.png", nullptr) & 1) != 0;
    setControl(playing, kSpPlaying, playingLoaded, 0, kEffectPulse, controlHandler);
    setHoverShadow(playing, shadow, 2, 1, 1);
    moveControl(playing, 2, 2);
    shelf::addSlider(state, list, kPagePlaylistsShelf, kSpSliderBand, kSpSliderTip, frame);
    return 1;
}

int32_t playlistsShelfClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    shelf::close(static_cast<ShelfPageData*>(data));
    destroyControlList(&state->ui, kPagePlaylistsShelf);
    return 1;
}

void playlistsShelfRender(AppState* state, Frame* frame, void* data) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(data);
    if (shelf == nullptr || shelf->lock == nullptr) return;
    PlaylistManager* manager = libraryOf(state);
    // The manager stays locked until the end of the frame, so the count, the middle playlist and
    // its name all come from the same state. Without a manager or its lock the frame is drawn with
    // a count of 0.
    const bool haveManager = manager != nullptr && playlistManagerLock(manager);
    const int count = haveManager ? playlistManagerGetTotal(manager) : 0;
    // Comes before the other uses of carousel.current, since a waiting jump changes it.
    shelf::applyRequests(shelf, count);
    if (haveManager &&
        metaAskDue(&shelf->metaAsk, shelf->carousel.current, state->loop.lastFrameTime))
        askForCovers(state, manager, shelf->carousel.current);

    shelf::drawStrip(shelf, frame);
    // Fetched before stepStrip() moves the strip on, so the texts belong to the picture just drawn
    // in the middle.
    Playlist* middle = haveManager ? playlistManagerGet(manager, shelf->carousel.current) : nullptr;
    if (middle != nullptr) {
        char name[kTextMax];
        char detail[64];
        playlistGetName(middle, name, sizeof name);
        // Slots count from 0 but are shown from 1: slot 0 with 12 tracks reads "12  (#1)".
        std::snprintf(detail, sizeof detail, "%i  (#%i)", playlistGetCount(middle),
                      shelf->carousel.current + 1);
        shelf::drawTexts(state, frame, name, detail);
    }
    const int current = shelf::stepStrip(shelf);

    NoticeList* notices = mediaControlNotices(state);
    if (noticePending(notices)) noticeDraw(&state->ui, frame, notices, 2, 2);
    ControlList* list = controlListOf(&state->ui, kPagePlaylistsShelf);
    if (list != nullptr) {
        shelf::updateSlider(shelf, frame, list, kSpSliderBand, kSpSliderTip);
        shelf::drawControlList(state, list, frame);
    }
    // A strip still on the move leaves the displayed playlist alone, so slots that merely pass the
    // middle are not chosen one after another.
    if (carouselResting(&shelf->carousel) && playlistManagerGet(manager, current) != nullptr)
        state->library.displayedPlaylist = current;
    if (haveManager) playlistManagerUnlock(manager);
}

int32_t playlistsShelfInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    // openPlaylist is called only for a press on the middle picture while the strip is not heading
    // for another one.
    return shelf::input(shelfPageData(state, kPagePlaylistsShelf), event, kind, openPlaylist);
}
