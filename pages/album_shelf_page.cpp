// Page 15, "Album Shelf": one picture per track of the displayed playlist,
// its artwork. The middle picture selects its track (a second tap clears
// the selection); the drop-down menu at the top holds the playback buttons.
#include <cstdio>
#include <cstring>

#include "core/pages.h"
#include "media/player_session.h"
#include "pages/media_control_page.h"
#include "pages/meta_page.h"
#include "pages/playlist_page.h"
#include "pages/secondary_control_page.h"
#include "pages/shelf_page_internal.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {

// With track 10 in the middle, tracks 6 to 14 are asked for. Near the ends the range is passed on
// unclipped: with track 2 in the middle it runs from -2 to 6.
constexpr int kAskAround = 4;  // tracks current - 4 .. current + 4 are asked for
constexpr int kButtonGap = 3;
constexpr int kNoticesY = 8;
// Replaces kNoticesY while the menu is open, because the menu's buttons then stand along the top
// edge from y = 1.
constexpr int kNoticesMenuY = 64;

// The displayed playlist, with the manager locked; null (and unlocked)
// when there is none.
Playlist* lockDisplayed(AppState* state, PlaylistManager** outManager) {
    PlaylistManager* manager = state->library.playlists;
    *outManager = nullptr;
    // A manager that can't be locked gives the same answer as no manager: null, with nothing held.
    if (manager == nullptr || !playlistManagerLock(manager)) return nullptr;
    Playlist* playlist = playlistPageDisplayed(state);
    if (playlist == nullptr) {
        playlistManagerUnlock(manager);
        return nullptr;
    }
    *outManager = manager;
    // From here the caller owns the lock and must release it through outManager. The playlist
    // pointer is meant for use only until then.
    return playlist;
}

// The carousel's source of pictures, handed to shelf::open. With realOnly set, a track without
// artwork gives null, so the caller can tell missing art from the placeholder. Locks are taken
// manager first, then tag store, and released the other way round.
Frame* trackImage(void* user, int index, bool realOnly) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(user);
    AppState* state = shelf->state;
    TrackTagStore* store = state->library.tagStore;
    PlaylistManager* manager = nullptr;
    Playlist* playlist = lockDisplayed(state, &manager);
    Frame* image = nullptr;
    if (playlist != nullptr) {
        const uint32_t hash = playlistGetHash(playlist, index);
        // A hash of 0 means there is no track to look up, so the store isn't even locked for it.
        if (hash != 0 && store != nullptr && tagStoreLock(store)) {
            // The slot is looked up and its picture scaled before the store is unlocked, because
            // the slot belongs to the store. A slot whose state is still 0 counts as having no
            // artwork.
            const ArtSlot* slot = tagGetArt(store, hash);
            if (slot != nullptr && slot->state != 0)
                image = shelf::scaledArt(state, static_cast<const Frame*>(slot->image));
            tagStoreUnlock(store);
        }
        playlistManagerUnlock(manager);
    }
    if (image == nullptr && !realOnly) image = shelf::placeholderCopy(shelf);
    return image;
}

// Draws the border that marks a track's role. It takes no lock, as it works from the two marks
// that albumShelfRender copies for each frame. The selection is tested first, so a track that is
// both selected and playing gets the selection's frame.
bool decorateTrack(void* user, Frame* frame, const CarouselItem* item) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(user);
    if (item->index == shelf->markSelected) {
        shelf::decorate(shelf, frame, item, shelf::kDisplayedFrame, 1.0 / 2.2, true);
    } else if (item->index == shelf->markPlaying) {
        shelf::decorate(shelf, frame, item, shelf::kPlayingFrame, 2.0 / 3.0, true);
    } else {
        shelf::decorate(shelf, frame, item, shelf::kPlainFrame, 1.0, false);
    }
    return true;
}

// The middle picture: its track becomes the selection, or the selection is
// cleared when it already was.
void toggleTrack(AppState* state, int index) {
    PlaylistManager* manager = nullptr;
    Playlist* playlist = lockDisplayed(state, &manager);
    if (playlist == nullptr) return;
    // The playlist's own lock guards its view and is always taken inside the manager's lock here.
    // Keep that order in new code, or two threads can end up waiting for each other.
    if (playlistLock(playlist)) {
        // The index comes from a picture drawn earlier, and the playlist may have shrunk since,
        // hence the check against the count. With track 5 selected, a tap on 5 stores -1 and a tap
        // on 7 stores 7.
        if (playlist->view != nullptr && index < playlistGetCount(playlist))
            playlist->view->selected = playlist->view->selected == index ? -1 : index;
        playlistUnlock(playlist);
    }
    playlistManagerUnlock(manager);
}

// The playing track when the shown playlist plays, else the selected one.
void glideToPlaying(AppState* state) {
    PlaylistManager* manager = nullptr;
    Playlist* playlist = lockDisplayed(state, &manager);
    if (playlist == nullptr) return;
    // Stays 0 when the playlist can't be locked or has no view, so the strip then glides to the
    // first track.
    int index = 0;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) {
            // A playing index means something only in the playlist that plays. With 12 playing and
            // 3 selected the strip goes to 12, but to 3 when another playlist is the one playing.
            const bool plays = state->library.playingPlaylist == state->library.displayedPlaylist;
            index = plays && playlist->view->playing >= 0 ? playlist->view->playing
                                                          : playlist->view->selected;
        }
        playlistUnlock(playlist);
    }
    // Only the number is needed from here on, so both locks are released before the glide is
    // requested.
    playlistManagerUnlock(manager);
    shelfGlideTo(state, kPageAlbumShelf, index >= 0 ? index : 0);
}

// Opens the meta page on the selected track. With nothing selected, the playing track is made the
// selection in the view itself, so the change also shows on the other users of that view. Without
// a playlist the page still opens, at entry 0.
void showMeta(AppState* state) {
    PlaylistManager* manager = nullptr;
    Playlist* playlist = lockDisplayed(state, &manager);
    int selected = 0;
    if (playlist != nullptr) {
        if (playlistLock(playlist)) {
            PlaylistViewState* view = playlist->view;
            if (view != nullptr) {
                if (view->selected < 0) view->selected = view->playing;
                selected = view->selected;
            }
            playlistUnlock(playlist);
        }
        playlistManagerUnlock(manager);
    }
    // The value is -1 when nothing is selected or playing; the meta page gets entry 0 instead.
    metaPageSetEntry(state, selected > 0 ? selected : 0);
    showPage(state, kPageMeta);
}

// Handles the page's own buttons; the previous, stop and next buttons go to mediaControlHandler
// instead. It tells the buttons apart by their place in the list, not by the id it is passed.
int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)id;
    (void)kind;
    ShelfPageData* shelf = shelfPageData(state, kPageAlbumShelf);
    ControlList* list = controlListOf(&state->ui, kPageAlbumShelf);
    if (shelf == nullptr || list == nullptr) return 0;
    // Subtracting the array's start gives the control's index: the fourth control gives 3. This
    // matches the kAs values because addButton puts each control at the index it is given.
    switch (static_cast<int>(control - list->controls)) {
        case kAsClose:
            goBack(state);
            setOverlay(state, kPageNone);
            break;
        case kAsMenuOpen:
            // Only the flag changes here. The buttons are swapped by updateMenu in the next
            // render.
            shelf->menuOpen.store(1);
            break;
        case kAsMenuClose:
            shelf->menuOpen.store(0);
            break;
        case kAsPlaying:
            glideToPlaying(state);
            break;
        case kAsPlay:
            secondaryControlPlay(state);
            break;
        case kAsPause:
            // This button is shown only while the player is playing, so the toggle acts as a
            // pause.
            playerTogglePause(state->player);
            break;
        case kAsMeta:
            showMeta(state);
            break;
        default:
            break;
    }
    return 0;
}

// One button of the drop-down menu. The index is its slot in the control list, while the id is
// what its handler receives; the two differ for the transport buttons, where slot kAsStop carries
// kMcStop. Pause is absent because it shares the place of Play.
struct MenuButton {
    int index;
    int32_t id;
    const char* image;
    ControlHandler handler;
};
// In the order they stand from left to right; the transport buttons carry
// the media control page's ids and handler.
const MenuButton kMenuButtons[] = {
    {kAsPlaying, kAsPlaying, "shelf/splplaying.png", controlHandler},
    {kAsPrevious, kMcPrevious, "shelf/prev.png", mediaControlHandler},
    {kAsPlay, kAsPlay, "shelf/play.png", controlHandler},
    {kAsStop, kMcStop, "shelf/stop.png", mediaControlHandler},
    {kAsNext, kMcNext, "shelf/next.png", mediaControlHandler},
    {kAsMeta, kAsMeta, "shelf/meta.png", controlHandler},
};

// Sets up one control at the given slot, leaving its position to the caller, who needs the image's
// size for that. A control whose image didn't load starts hidden, whatever shown says.
Control* addButton(AppState* state, ControlList* list, int index, int32_t id, const char* image,
                   ControlHandler handler, bool shown) {
    Control* c = &list->controls[index];
    const bool loaded = (loadControlImages(&state->ui, c, image, nullptr) & 1) != 0;
    setControl(c, id, shown && loaded, 0, kEffectNone, handler);
    setHoverShadow(c, swatchColour(&state->ui, kPageAlbumShelf, 1), 2, 1, 1);
    return c;
}

void buildControls(AppState* state, ControlList* list, const Frame* frame, ImageId menuId) {
    const int w = frame->width;
    Control* close =
        addButton(state, list, kAsClose, kAsClose, "shelf/close.png", controlHandler, true);
    // Aligned to the right edge: on a frame 300 wide, a button 20 wide starts at 278.
    moveControl(close, w - controlWidth(close) - 2, 10);
    shelf::addSlider(state, list, kPageAlbumShelf, kAsSliderBand, kAsSliderTip, frame);
    Control* handle = addButton(state, list, kAsMenuOpen, kAsMenuOpen, "shelf/dropmenuclosed.png",
                                controlHandler, true);
    moveControl(handle, (w - controlWidth(handle)) / 2, 0);
    Control* edge = addButton(state, list, kAsMenuClose, kAsMenuClose,
                              "shelf/dropmenuopenoverlay.png", controlHandler, false);
    const Frame* menu = findImage(&state->ui, menuId);
    const int menuH = menu != nullptr ? menu->height : 0;
    // The closing edge sits near the bottom of the open menu: with a menu 60 high and an edge 10
    // high, y is 60 - 20 + 5 = 45.
    moveControl(edge, (w - controlWidth(edge)) / 2, menuH - 2 * controlHeight(edge) + 5);

    int x = controlX(handle) + 9;
    for (const MenuButton& b : kMenuButtons) {
        Control* c = addButton(state, list, b.index, b.id, b.image, b.handler, false);
        moveControl(c, x, 1);
        // Play and Pause occupy one place, and updateMenu shows one of them at a time. Only the
        // width of Play moves x on.
        if (b.index == kAsPlay) {
            Control* pause = addButton(state, list, kAsPause, kAsPause, "shelf/pause.png",
                                       controlHandler, false);
            moveControl(pause, x, 1);
        }
        // A button 30 wide at x = 100 puts the next one at 133.
        x += controlWidth(c) + kButtonGap;
    }
}

// The menu's buttons follow its state and the player's.
void updateMenu(AppState* state, ShelfPageData* shelf, ControlList* list, Frame* frame) {
    const bool open = shelf->menuOpen.load() != 0;
    // Controls without an image stay hidden. The check is repeated here because this runs on each
    // render and would otherwise undo what addButton decided.
    auto show = [list](int index, bool on) {
        showListControl(list, index, on && list->controls[index].normal != nullptr);
    };
    show(kAsClose, !open);
    show(kAsMenuOpen, !open);
    show(kAsMenuClose, open);
    // The state is read once, so Play and Pause can't both appear in a frame when the player
    // changes in between.
    const bool playing =
        state->player != nullptr && state->player->playState.load() == kPlayPlaying;
    for (int index : {kAsPlaying, kAsStop, kAsPrevious, kAsNext, kAsMeta}) show(index, open);
    show(kAsPlay, open && !playing);
    show(kAsPause, open && playing);
    if (!open) return;
    const Frame* menu = findImage(&state->ui, shelf->menuId);
    // Centred at the top: a menu 200 wide on a frame 300 wide starts at x = 50. The controls are
    // drawn later in the render, which puts the buttons on top of this picture.
    if (menu != nullptr)
        blendImage(menu, frame, (frame->width - menu->width) / 2, 0, menu->width - 1,
                   menu->height - 1);
}

// The texts of the middle track: its title, its length and position.
void drawTrackTexts(AppState* state, Frame* frame, Playlist* playlist, int index) {
    const uint32_t hash = playlistGetHash(playlist, index);
    if (hash == 0) return;
    char title[kTextMax];
    char length[32];
    // The results of tagGet aren't looked at; an empty string is what tells the fallbacks below
    // that nothing was found.
    title[0] = '\0';
    length[0] = '\0';
    TrackTagStore* store = state->library.tagStore;
    if (store != nullptr) {
        tagGet(store, hash, kTagTitle, title, sizeof title);
        tagGet(store, hash, kTagLength, length, sizeof length);
    }
    // The title falls back from the tag to the playlist's own title and then to the path.
    if (title[0] == '\0') playlistGetTitle(playlist, index, title, sizeof title);
    if (title[0] == '\0') playlistGetPath(playlist, index, title, sizeof title);
    // Anything under three characters, such as an empty text, can't be a length like "3:45" and is
    // replaced.
    if (std::strlen(length) < 3) std::snprintf(length, sizeof length, "0:00");
    char detail[64];
    // Tracks count from 0 inside and from 1 on the screen: index 0 gives "3:45  (#1)".
    std::snprintf(detail, sizeof detail, "%s  (#%i)", length, index + 1);
    shelf::drawTexts(state, frame, title, detail);
}

}  // namespace

// Only a failure of shelf::open makes the page fail to open. Without a control list it still
// works, since the render and the handler both check for that.
int32_t albumShelfOpen(AppState* state, Frame* frame, void* data) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(data);
    if (!shelf::open(state, shelf, kPageAlbumShelf, trackImage)) return 0;
    shelf->carousel.drawHook = decorateTrack;
    shelf->markSelected = shelf->markPlaying = -1;
    // Must come before buildControls, which reads this image's height to place the closing edge.
    loadSkinImage(&state->ui, "shelf/dropmenuopen.png", &shelf->menuId);
    ControlList* list = createControlList(&state->ui, kPageAlbumShelf, kAsControlCount);
    if (list != nullptr) buildControls(state, list, frame, shelf->menuId);
    return 1;
}

int32_t albumShelfClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    shelf::close(static_cast<ShelfPageData*>(data));
    destroyControlList(&state->ui, kPageAlbumShelf);
    return 1;
}

// Draws one frame from back to front: strip, texts, menu, notices, then slider and buttons. The
// manager stays locked until the strip and texts are done, because the playlist pointer is used up
// to there.
void albumShelfRender(AppState* state, Frame* frame, void* data) {
    ShelfPageData* shelf = static_cast<ShelfPageData*>(data);
    if (shelf == nullptr || shelf->lock == nullptr) return;
    PlaylistManager* manager = nullptr;
    Playlist* playlist = lockDisplayed(state, &manager);
    const int count = playlistGetCount(playlist);
    if (playlist != shelf->shownList) {
        // Another playlist: the strip starts again, at track 0 unless a
        // move asked for another.
        shelf->shownList = playlist;
        // The exchange raises the request and tells whether one was already waiting. If a jump to
        // 7 was waiting it returns 1 and the 7 is kept; otherwise it returns 0 and the target
        // becomes track 0.
        if (shelf->pendingJump.exchange(1) == 0) shelf->pendingIndex.store(0);
    }
    // Cleared for each frame, so that a failed lock or a missing view leaves no old mark standing.
    shelf->markSelected = shelf->markPlaying = -1;
    if (playlist != nullptr && playlistLock(playlist)) {
        if (playlist->view != nullptr) {
            shelf->markSelected = playlist->view->selected;
            if (state->library.playingPlaylist == state->library.displayedPlaylist)
                shelf->markPlaying = playlist->view->playing;
        }
        playlistUnlock(playlist);
    }
    shelf::applyRequests(shelf, count);
    // Read after the requests are applied and before the strip is stepped, so the texts belong to
    // the picture that is drawn in the middle.
    const int middle = shelf->carousel.current;
    if (playlist != nullptr && metaAskDue(&shelf->metaAsk, middle, state->loop.lastFrameTime))
        playlistPageRequestMissing(state, playlist, middle - kAskAround, middle + kAskAround);

    shelf::drawStrip(shelf, frame);
    // The middle can lie outside the list, for instance when the playlist is empty; there are no
    // texts to draw then.
    if (playlist != nullptr && middle >= 0 && middle < count)
        drawTrackTexts(state, frame, playlist, middle);
    shelf::stepStrip(shelf);
    if (manager != nullptr) playlistManagerUnlock(manager);

    ControlList* list = controlListOf(&state->ui, kPageAlbumShelf);
    if (list != nullptr) updateMenu(state, shelf, list, frame);
    NoticeList* notices = mediaControlNotices(state);
    if (noticePending(notices))
        noticeDraw(&state->ui, frame, notices, 2,
                   shelf->menuOpen.load() ? kNoticesMenuY : kNoticesY);
    if (list != nullptr) {
        shelf::updateSlider(shelf, frame, list, kAsSliderBand, kAsSliderTip);
        shelf::drawControlList(state, list, frame);
    }
}

// The context is the application state, not the page's data, which is looked up for each event.
// The shared input code gets toggleTrack as the action for a tap on the middle picture.
int32_t albumShelfInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    return shelf::input(shelfPageData(state, kPageAlbumShelf), event, kind, toggleTrack);
}
