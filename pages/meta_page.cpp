/*
 * Shows the details of one playlist entry, with arrows that step to its neighbours and in two
 * cases also play them. The page data holds an entry index and a playlist slot; the handler and
 * the two setters write them, and each render works out playlist and entry from them afresh. A
 * press is filtered for bounces and repeats, then offered to the controls, and closes the page if
 * none takes it. Opening ends by subscribing the details drawing, and closing undoes that before
 * the controls go.
 */
#include "pages/meta_page.h"

#include <cstdlib>

#include "core/notify.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "pages/playlist_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/controls.h"
#include "ui/image_cache.h"
#include "ui/swatch.h"

namespace {
// Entries asked for beyond the new one: a step forward to 50 requests 50 to 82, a step back to it
// 18 to 50.
constexpr int kMetaPrefetch = 32;

struct MetaButton {
    int32_t id;
    const char* normal;
    const char* highlight;
};
// In the order they are made; the close area has no highlight and no shadow.
const MetaButton kButtons[] = {
    {kMetaDown, "mdown.png", "mdownhl.png"}, {kMetaRight, "mright.png", "mrighthl.png"},
    {kMetaUp, "mup.png", "muphl.png"},       {kMetaLeft, "mleft.png", "mlefthl.png"},
    {kMetaClose, "mclose.png", nullptr},
};

MetaData* metaData(AppState* state) {
    return static_cast<MetaData*>(pageData(state, kPageMeta));
}

// The playlist the page was pointed at; else the playing playlist when the
// page was reached from the media controls, else the displayed one.
Playlist* shownPlaylist(AppState* state) {
    const MetaData* data = metaData(state);
    // The slot is looked up on each call, so a slot that has since been emptied falls through to
    // the choice by page.
    if (data != nullptr && data->playlistSlot >= 0) {
        Playlist* chosen = playlistManagerGet(mediaPlaylists(state), data->playlistSlot);
        if (chosen != nullptr) return chosen;
    }
    return trackDetailsPlaylist(state, previousPage(state) == kPagePrimaryControl);
}

void closePage(AppState* state) {
    // As an overlay the page only has to be taken down; as the current page it must hand over to
    // the one before.
    if (currentOverlay(state) == kPageMeta) {
        setOverlay(state, kPageNone);
    } else {
        goBack(state);
    }
}

// Needs the control's final size: on an 800 wide frame a 64 wide up arrow starts at x 368.
void placeButton(Control* c, int32_t id, int W, int H) {
    const int w = controlWidth(c);
    const int h = controlHeight(c);
    switch (id) {
        case kMetaDown:
            moveControl(c, static_cast<int>(std::abs(W - w) * 0.5), H - h);
            break;
        case kMetaRight:
            moveControl(c, W - w, static_cast<int>(std::abs(H - h) * 0.5));
            break;
        case kMetaUp:
            moveControl(c, static_cast<int>(std::abs(W - w) * 0.5), 0);
            break;
        case kMetaLeft:
            moveControl(c, 0, static_cast<int>(std::abs(H - h) * 0.5));
            break;
        default:
            moveControl(c, (W - w) / 2, (H - h) / 2);
            break;
    }
}

int metaHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    // Handled before the playlist is looked up, so closing also works when there is nothing to
    // step through.
    if (id == kMetaClose) {
        closePage(state);
        return -1;
    }
    MetaData* data = metaData(state);
    Playlist* playlist = shownPlaylist(state);
    const int count = playlistGetCount(playlist);
    if (data == nullptr || count <= 0) return 0;
    // The stored index may be negative, meaning the playing entry, so the step starts from the
    // resolved one.
    int index = trackDetailsEntry(playlist, data);
    const bool back = id == kMetaUp || id == kMetaLeft;
    // Wraps at both ends: of 5 entries, back from 0 gives 4 and forward from 4 gives 0.
    index = back ? (index - 1 < 0 ? count - 1 : index - 1) : (index + 1 >= count ? 0 : index + 1);
    data->shownEntry = index;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) playlist->view->selected = index;
        playlistUnlock(playlist);
    }
    // Runs before the requests below, because playlistPageSetPlaying cancels queued ones.
    if (id == kMetaLeft || id == kMetaRight) {
        mediaSetPlayingIndex(playlist, index);
        playEntry(state, playlist, index);
        playlistPageSetPlaying(state, playlist, index);
    }
    // The details of the neighbours in the stepping direction come next.
    if (back) {
        // The lower end stops at 0: index 10 requests 0 to 10.
        playlistPageRequestMeta(state, playlist, index > kMetaPrefetch ? index - kMetaPrefetch : 0,
                                index);
    } else {
        playlistPageRequestMeta(state, playlist, index, index + kMetaPrefetch);
    }
    return 0;
}
// While no video picture shows, the player asks for the playing track's
// details over the audio background.
void drawDetailsNote(AppState* state, const Notification& note, void*) {
    drawPlayingTrackDetails(state, note.frame);
}
}  // namespace

int32_t metaPageOpen(AppState* state, Frame* frame, void* data) {
    MetaData* meta = static_cast<MetaData*>(data);
    const int W = frame->width;
    const int H = frame->height;
    meta->x = 10;
    meta->y = 10;
    meta->w = W - 20;
    meta->h = H - 20;
    // Opening overwrites both fields, so an entry or slot set earlier is lost.
    meta->shownEntry = 0;
    meta->playlistSlot = -1;
    if (createControlList(&state->ui, kPageMeta, 5) == nullptr) return 0;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    for (const MetaButton& b : kButtons) {
        Control* c = controlAt(&state->ui, kPageMeta, b.id);
        // Only the low bit of the result decides whether the control counts as loaded.
        const bool loaded = (loadControlImages(&state->ui, c, b.normal, b.highlight) & 1) != 0;
        setControl(c, b.id, loaded, 0, 0, metaHandler);
        if (b.id != kMetaClose) setHoverShadow(c, shadow, 2, 1, 1);
        placeButton(c, b.id, W, H);
    }
    ImageId shadowId = 0;
    loadSkinImage(&state->ui, "artshadow.png", &shadowId);
    meta->artShadowId = shadowId;
    notifySubscribe(state, kNotifyTrackDetails, drawDetailsNote, nullptr);
    return 1;
}

int32_t metaPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    notifyUnsubscribe(state, kNotifyTrackDetails, drawDetailsNote, nullptr);
    destroyControlList(&state->ui, kPageMeta);
    return 1;
}

void metaPageRender(AppState* state, Frame* frame, void* data) {
    Playlist* playlist = shownPlaylist(state);
    if (playlist == nullptr) return;
    drawTrackDetails(state, frame, playlist, static_cast<MetaData*>(data), true);
}

int32_t metaPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    // An interval of 79 is refused with -2, one of 80 goes on.
    if (kind != kEventPress || event->interval < kMetaMinInterval) return -2;
    MetaData* data = metaData(state);
    // A press refused here neither steps nor closes the page.
    if (data == nullptr || !gestureFirstPress(event, &data->lastGesture)) return 0;
    if (dispatchToControls(controlListOf(&state->ui, kPageMeta), &state->ui, event, kEventPress))
        return 0;
    closePage(state);
    return -1;
}

void metaPageSetEntry(AppState* state, int index) {
    MetaData* data = metaData(state);
    if (data == nullptr) return;
    data->shownEntry = index;
    data->playlistSlot = -1;
}

// A negative slot acts like metaPageSetEntry, since shownPlaylist takes slots from 0 up. The index
// is stored unchecked.
void metaPageShowTrack(AppState* state, int slot, int index) {
    MetaData* data = metaData(state);
    if (data == nullptr) return;
    data->shownEntry = index;
    data->playlistSlot = slot;
}

// Without page data the result is 0, which is also the first entry's index.
int metaPageEntry(AppState* state) {
    const MetaData* data = metaData(state);
    return data != nullptr ? data->shownEntry : 0;
}
