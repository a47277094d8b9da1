/*
 * Runs a small panel of eleven buttons, built from one table that gives each its slot, id, picture
 * and handler. Presses go from the input method through the control list to one of two handlers:
 * the panel's own, or the Primary media control page's for previous, stop, open and next. The
 * panel keeps little state of its own; it acts on the displayed playlist, its selection and the
 * player. Presses that hit no button are passed on to the page below.
 */
#include "pages/secondary_control_page.h"

#include "core/page_draw.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "pages/media_control_page.h"
#include "pages/meta_page.h"
#include "pages/playlist_page.h"
#include "pages/shelf_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
constexpr uint32_t kInnerEdge = 0xDCFFFFFF;
constexpr uint32_t kOuterEdge = 0xB4FFFFFF;

// Declared ahead because kButtons takes its address. The unnamed namespace opened again further
// down is the same one, so this declaration and the later body belong together.
int secondaryHandler(InputEvent* event, Control* control, int32_t id, int32_t kind,
                     AppState* state);

// The slot says where a control sits in the page's list, the id what its handler is told. The two
// have to stay apart, because a borrowed handler expects the kMc ids of its own page.
struct ScButton {
    int32_t slot;
    int32_t id;  // passed to the handler
    const char* image;
    int effect;
    bool enabled;
    ControlHandler handler;
};

// In the order they are made; the transport row borrows the Primary media
// control page's handler for what both pages do alike.
const ScButton kButtons[] = {
    {kScScrollUp, 1, "media/plnavup.png", kEffectPulse, true, secondaryHandler},
    {kScScrollDown, 2, "media/plnavdn.png", kEffectPulse, true, secondaryHandler},
    {kScArtZoom, 3, "media/art.png", kEffectPulse, true, secondaryHandler},
    {kScMeta, 0, "media/meta.png", kEffectNone, true, secondaryHandler},
    {kScClose, 10, "media/plctrloff.png", kEffectNone, true, secondaryHandler},
    {kScPrevious, kMcPrevious, "media/skip_backward.png", kEffectPulse, true, mediaControlHandler},
    {kScPlay, 4, "media/play.png", kEffectPulse, true, secondaryHandler},
    {kScPause, 5, "media/pause.png", kEffectPulse, false, secondaryHandler},
    {kScStop, kMcStop, "media/stop.png", kEffectPulse, true, mediaControlHandler},
    {kScOpen, kMcOpen, "media/open.png", kEffectNone, true, mediaControlHandler},
    {kScNext, kMcNext, "media/skip_forward.png", kEffectPulse, true, mediaControlHandler},
};

SecondaryControlData* scData(AppState* state) {
    return static_cast<SecondaryControlData*>(pageData(state, kPageSecondaryControl));
}

Playlist* displayedPlaylist(AppState* state) {
    // Looked up afresh on each call, so it follows a change of the displayed slot.
    return playlistManagerGet(mediaPlaylists(state), state->library.displayedPlaylist);
}

void placeButton(ControlList* list, Control* c, int32_t slot, int x1) {
    // Both rows step by 62 pixels. With x1 at 4 the lower row starts at 4, 66, 128, 190 and 252,
    // and one more step ends at 314, the panel's right edge.
    switch (slot) {
        case kScScrollUp:
            moveControl(c, 39, 70);
            break;
        case kScScrollDown:
            // Hangs below the Up button, so that one has to be placed first, as the table's order
            // ensures.
            moveControl(c, controlX(&list->controls[kScScrollUp]),
                        controlBottom(list, kScScrollUp) + 1);
            break;
        case kScArtZoom:
            moveControl(c, 101, 70);
            break;
        case kScMeta:
            moveControl(c, 163, 70);
            break;
        case kScClose:
            moveControl(c, 225, 70);
            break;
        case kScPrevious:
            moveControl(c, x1, 135);
            break;
        case kScPlay:
        case kScPause:
            // Play and Pause share one place, so only one of them may be enabled at a time; the
            // table starts with Play.
            moveControl(c, x1 + 62, 135);
            break;
        case kScStop:
            moveControl(c, x1 + 124, 135);
            break;
        case kScOpen:
            moveControl(c, x1 + 186, 135);
            break;
        case kScNext:
            moveControl(c, x1 + 248, 135);
            break;
        default:
            break;
    }
}

// Shows the selection's details; with nothing selected, the playing track's.
void showMeta(AppState* state) {
    // Stays 0 when the playlist can't be locked or has no view.
    Playlist* playlist = displayedPlaylist(state);
    int selected = 0;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) {
            // This also changes the selection itself, not just the entry shown: with selected -1
            // and playing 7, track 7 is selected from now on.
            if (playlist->view->selected == -1) playlist->view->selected = playlist->view->playing;
            selected = playlist->view->selected;
        }
        playlistUnlock(playlist);
    }
    // If nothing is playing either, selected is still negative and the first track is shown.
    metaPageSetEntry(state, selected > 0 ? selected : 0);
    showPage(state, kPageMeta);
}

}  // namespace

void secondaryControlPlay(AppState* state) {
    PlayerSession* player = state->player;
    // Read once, so that both tests below judge the same state.
    const int32_t play = player->playState.load();
    if (play == kPlayPlaying) return;
    // Neither playing nor stopped means a track is loaded already; it goes on and no new one is
    // chosen.
    if (play != kPlayStopped) {
        playerPlay(player);
        return;
    }
    state->library.playingPlaylist = state->library.displayedPlaylist;
    Playlist* playlist = displayedPlaylist(state);
    if (playlist == nullptr) return;
    int index = 0;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) {
            // A selection wins over the track that played last: selected 3 and playing 7 give 3,
            // selected -1 and playing 7 give 7. With both negative, index stays 0 and the view is
            // told that track 0 is playing.
            if (playlist->view->selected >= 0) {
                index = playlist->view->selected;
            } else if (playlist->view->playing >= 0) {
                index = playlist->view->playing;
            } else {
                playlist->view->playing = 0;
            }
        }
        playlistUnlock(playlist);
    }
    // The lock covers only the choice of the index; it has been released before the pages and the
    // player are called.
    playlistPageScrollTo(state, index);
    albumShelfFollow(state, index);
    playEntry(state, playlist, index);
}

namespace {

int secondaryHandler(InputEvent* event, Control* control, int32_t id, int32_t kind,
                     AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    // These numbers are the ids in kButtons. For the panel's own buttons they equal the kSc slots,
    // so a renumbered slot or id has to be changed here as well.
    switch (id) {
        case 0:
            showMeta(state);
            break;
        case 1:
            playlistPageScrollButton(state, -1);
            break;
        case 2:
            playlistPageScrollButton(state, 1);
            break;
        case 3:
            playlistPageZoomStep(state);
            break;
        case 4:
            secondaryControlPlay(state);
            break;
        case 5:
            playerTogglePause(state->player);
            break;
        case 10:
            // Removes only the overlay, so the page underneath stays where it was.
            setOverlay(state, kPageNone);
            break;
        default:
            break;
    }
    return 0;
}
}  // namespace

int32_t secondaryControlOpen(AppState* state, Frame* frame, void* data) {
    (void)frame;
    SecondaryControlData* sc = static_cast<SecondaryControlData*>(data);
    // A fixed place, independent of the frame's size. The row positions 70 and 135 in
    // placeButton() are chosen to lie inside y 66 to 198 and have to move with it.
    sc->x1 = 4;
    sc->y1 = 66;
    sc->x2 = 314;
    sc->y2 = 198;
    ControlList* list = createControlList(&state->ui, kPageSecondaryControl, kScControlCount);
    if (list == nullptr) return 0;
    // The colour is taken from the Playlist page, so the buttons match the page they lie on.
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    for (const ScButton& b : kButtons) {
        Control* c = controlAt(&state->ui, kPageSecondaryControl, b.slot);
        const bool loaded = (loadControlImages(&state->ui, c, b.image, nullptr) & 1) != 0;
        // Needs both the table's consent and a loaded picture; Pause therefore starts disabled
        // even when its picture is there.
        setControl(c, b.id, b.enabled && loaded, 0, b.effect, b.handler);
        setHoverShadow(c, shadow, 2, 1, 1);
        // Comes after the picture is loaded, because the Down button is placed by the height of
        // the Up button.
        placeButton(list, c, b.slot, sc->x1);
    }
    return 1;
}

int32_t secondaryControlClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageSecondaryControl);
    return 1;
}

void secondaryControlRender(AppState* state, Frame* frame, void* data) {
    const SecondaryControlData* sc = static_cast<const SecondaryControlData*>(data);
    // Two nested edges: with the panel at 4, 66 to 314, 198 the inner one runs from 6, 69 to 312,
    // 195 and the outer one from 4, 67 to 314, 197.
    lDrawRectangle(frame, sc->x1 + 2, sc->y1 + 3, sc->x2 - 2, sc->y2 - 3, kInnerEdge);
    lDrawRectangle(frame, sc->x1, sc->y1 + 1, sc->x2, sc->y2 - 1, kOuterEdge);
    shadeRect(frame, sc->x1, sc->y1, sc->x2, sc->y2, 3);
    ControlList* list = controlListOf(&state->ui, kPageSecondaryControl);
    if (list == nullptr) return;
    drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
}

int32_t secondaryControlInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    SecondaryControlData* sc = scData(state);
    // A result of 1 lets the event go on to the page below, 0 keeps it here.
    if (sc == nullptr) return 1;
    // Moves and releases go on to the page below only if they belong to the press last taken here;
    // those of another gesture are dropped.
    if (kind != kEventPress) return event->gestureId == sc->lastGesture ? 1 : 0;
    // Repeated reports of the same press stop here, so a button acts once per press.
    if (!gestureFirstPress(event, &sc->lastGesture)) return 0;
    if (event->interval <= kScMinInterval) return 1;
    // A press on no button reaches the Playlist page below.
    return dispatchToControls(controlListOf(&state->ui, kPageSecondaryControl), &state->ui, event,
                              kEventPress)
               ? 0
               : 1;
}
