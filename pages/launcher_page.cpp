#include "pages/launcher_page.h"

#include "core/page_draw.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/player_session.h"
#include "pages/meta_page.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/controls.h"
#include "ui/swatch.h"

const LauncherRow kLauncherRows[] = {
    {true, kPagePrimaryControl, kImgLaunchOverlay, 1},
    {true, kPageBrowser, kImgLaunchBrowser, 1},
    {true, kPageClock, kImgLaunchClock, 1},
    {true, kPageConfig, kImgLaunchConfig, 1},
    {true, kPageExit, kImgLaunchQuit, 2},
    {true, kPagePlaylistsShelf, kImgLaunchShelfPlaylist, 1},
    {true, kPageAlbumShelf, kImgLaunchAlbum, 1},
    {true, kPagePlaylists, kImgLaunchPlaylists, 1},
    {true, kPagePlaylist, kImgLaunchPlaylist, 1},
    {true, kPageSecondaryControl, kImgLaunchPlaylistControl, 2},
    {true, kPageMeta, kImgLaunchMeta, 3},
    {true, kPageChapter, kImgLaunchChapters, 1},
    {true, kPageSubtitle, kImgLaunchSubtitles, 2},
    {true, kPageProgramGuide, kImgLaunchDvb, 1},
    {true, kPageCodecInfo, kImgLaunchStreamInfo, 1},
    {true, kPageLorenz, kImgLaunchLorenz, 1},
    {true, kPageParticles, kImgLaunchParticles, 1},
    {true, kPageRide, kImgLaunchRide, 1},
    {true, kPageTetris, kImgLaunchTetris, 1},
    {false, kPageVideo, kImgLaunchStub, 0},
    {false, kPageAccess, kImgLaunchStub, 0},
    {false, kPageImage, kImgLaunchStub, 2},
};
const int kLauncherRowCount = sizeof kLauncherRows / sizeof kLauncherRows[0];

namespace {
constexpr int kGridStep = 58;
constexpr int kGridColumns = 5;
constexpr int kMinInterval = 80;
constexpr uintptr_t kConsoleHotkeyId = 0;
constexpr intptr_t kConsoleVirtualKey = 0x4C;

const LauncherRow* rowOf(PageId page) {
    for (const LauncherRow& row : kLauncherRows) {
        if (row.page == page) return &row;
    }
    return nullptr;
}

// The Meta page shows a track of the last playlist of the library, of the
// viewed one or of the playing one: it has something to show while one of
// them holds a track.
bool metaHasTrack(AppState* state) {
    PlaylistManager* manager = state->library.playlists;
    if (manager == nullptr || !playlistManagerLock(manager)) return false;
    const int last = playlistManagerPrev(manager, playlistManagerCapacity(manager));
    bool found = false;
    for (int slot : {last, state->library.displayedPlaylist, state->library.playingPlaylist})
        found = found || (slot >= 0 && playlistGetCount(playlistManagerGet(manager, slot)) > 0);
    playlistManagerUnlock(manager);
    return found;
}

// Pages that show what the playing medium offers (subtitles, the guide,
// chapters, stream information, the track's metadata) have their icon only
// while there is something to show.
bool hasContent(AppState* state, PageId page) {
    const PlayerSession* player = state->player;
    switch (page) {
        case kPageMeta:
            return metaHasTrack(state);
        case kPageSubtitle:
            return player->spuCount >= 1;
        case kPageChapter:
            return player->info.chapters.chapterCount.load() >= 1 ||
                   player->info.chapters.titleCount.load() >= 1;
        case kPageCodecInfo:
            return player->info.codec.streamCount >= 1;
        case kPageProgramGuide:
            return player->info.guide.count >= 1;
        default:
            return true;
    }
}

// The Meta page over the launcher shows the playing track, or the current
// track of the viewed playlist when none plays.
void showPlayingTrackDetails(AppState* state) {
    PlaylistManager* manager = mediaPlaylists(state);
    int slot = state->library.playingPlaylist;
    if (slot < 0 || playlistManagerGet(manager, slot) == nullptr)
        slot = state->library.displayedPlaylist;
    const int playing = mediaPlayingIndex(playlistManagerGet(manager, slot));
    metaPageShowTrack(state, slot, playing > 0 ? playing : 0);
    setOverlay(state, kPageMeta);
}

int launcherHandler(InputEvent* event, Control* control, int32_t id, int32_t kind,
                    AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    const LauncherRow* row = id != kPageVideo ? rowOf(id) : nullptr;
    if (row == nullptr) return 0;
    switch (row->mode) {
        case 1:
            showPage(state, id);
            setOverlay(state, kPageNone);
            // Tetris takes its keys through the console's keyboard hook,
            // switched on by the console hotkey.
            if (id == kPageTetris) {
                msgWindowPost(state->threads.messageWindow.load(), kMsgHotkey, kConsoleHotkeyId,
                              kConsoleVirtualKey << 16);
            }
            break;
        case 2:
            setOverlay(state, id);
            break;
        case 3:
            showPlayingTrackDetails(state);
            break;
        default:
            break;
    }
    return 0;
}

// Shows the icons of the pages that are there and have something to show,
// in grid order; the others are hidden and take no taps.
void placeIcons(AppState* state, ControlList* list, int w, int h) {
    int x0 = 0;
    int y0 = 0;
    launcherGridOrigin(w, h, &x0, &y0);
    // Every turn places the icons, most often where they already are: the
    // open pages are found in one pass over the records, and the controls
    // are written only where something moved.
    const uint32_t open = pagesOpenMask(state);
    int placed = 0;
    for (const LauncherRow& row : kLauncherRows) {
        if (row.page == kPageVideo) continue;
        Control* c = &list->controls[row.page];
        const bool shown = row.enabled && c->normal != nullptr && (open >> row.page & 1u) != 0 &&
                           hasContent(state, row.page);
        showListControl(list, row.page, shown);
        if (!shown) continue;
        moveControl(c, x0 + kGridStep * (placed % kGridColumns),
                    y0 + kGridStep * (placed / kGridColumns));
        ++placed;
    }
}
}  // namespace

void launcherGridOrigin(int w, int h, int* x0, int* y0) {
    *x0 = static_cast<int>((w - 275.5) * 0.5);
    *y0 = static_cast<int>(h - 232.0);
}

int32_t launcherPageOpen(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    if (createControlList(&state->ui, kPageAccess, kPageCount) == nullptr) return 0;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    for (const LauncherRow& row : kLauncherRows) {
        if (row.page == kPageVideo) continue;
        Control* c = controlAt(&state->ui, kPageAccess, row.page);
        // An icon whose image is missing stays hidden; the others still work.
        const bool loaded =
            (loadControlImages(&state->ui, c, skinImage(row.image), nullptr) & 1) != 0;
        const bool pulse = row.page == kPageExit || row.page == kPageMeta;
        setControl(c, row.page, row.enabled && loaded, 0, pulse ? 1 : 0, launcherHandler);
        setHoverShadow(c, shadow, 2, 1, 1);
        if (row.page != kPageClock) setBackdrop(c, 6);
    }
    return 1;
}

int32_t launcherPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageAccess);
    return 1;
}

namespace {
// The focused icon, while it is shown: its hover shadow marks it as the
// cursor's does. Null otherwise (the cursor, if shown, then decides).
const Control* focusedIcon(AppState* state, const ControlList* list) {
    const auto* data = static_cast<LauncherData*>(pageData(state, kPageAccess));
    if (data == nullptr || controlsCursorShown(&state->ui) || currentOverlay(state) != kPageNone)
        return nullptr;
    const int focus = data->focus.load();
    if (focus <= kPageVideo || focus >= list->count || !isControlEnabled(list, focus))
        return nullptr;
    return &list->controls[focus];
}

// A point inside the control, where the hover rule finds it.
int centreX(const Control* c) {
    return controlX(c) + (c->normal != nullptr ? c->normal->width / 2 : 0);
}
int centreY(const Control* c) {
    return controlY(c) + (c->normal != nullptr ? c->normal->height / 2 : 0);
}

// The shown icons' pages in grid order.
int shownPages(const ControlList* list, PageId* pages) {
    int n = 0;
    for (const LauncherRow& row : kLauncherRows)
        if (row.page != kPageVideo && isControlEnabled(list, row.page)) pages[n++] = row.page;
    return n;
}
}  // namespace

void launcherPageRender(AppState* state, Frame* frame, void* data) {
    (void)data;
    ControlList* list = controlListOf(&state->ui, kPageAccess);
    if (list == nullptr) return;
    placeIcons(state, list, frame->width, frame->height);
    if (const Control* focused = focusedIcon(state, list))
        drawControls(list->controls, list->count, frame, centreX(focused), centreY(focused));
    else
        drawPageControls(state, list->controls, list->count, frame, kHoverWithoutOverlay);
}

PageId launcherFocus(AppState* state) {
    const auto* data = static_cast<LauncherData*>(pageData(state, kPageAccess));
    return data != nullptr ? data->focus.load() : kPageVideo;
}

bool launcherPageSoftKey(AppState* state, int keyCode) {
    if (keyCode != 256 && keyCode != 512 && keyCode != 4096) return false;
    auto* data = static_cast<LauncherData*>(pageData(state, kPageAccess));
    ControlList* list = controlListOf(&state->ui, kPageAccess);
    if (data == nullptr || list == nullptr) return true;
    PageId pages[kPageCount];
    const int n = shownPages(list, pages);
    if (n == 0) return true;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (pages[i] == data->focus.load()) at = i;
    if (keyCode == 4096) {
        if (at >= 0) launcherHandler(nullptr, &list->controls[pages[at]], pages[at], 0, state);
        return true;
    }
    // Without a focus both keys start at the first icon; the ends wrap.
    if (at < 0)
        at = 0;
    else
        at = (at + (keyCode == 512 ? 1 : n - 1)) % n;
    data->focus.store(pages[at]);
    return true;
}

void launcherPagePictureKey(AppState* state, const Frame* frame, void* data, PictureKey* key) {
    (void)data;
    ControlList* list = controlListOf(&state->ui, kPageAccess);
    if (list == nullptr) return;
    // The icons are placed here as render places them, so that taps find
    // them where they are even on a turn that only copies the picture.
    placeIcons(state, list, frame->width, frame->height);
    if (const Control* focused = focusedIcon(state, list))
        controlsPictureKey(list->controls, list->count, true, centreX(focused), centreY(focused),
                           key);
    else
        pageControlsKey(state, list->controls, list->count, kHoverWithoutOverlay, key);
}

int32_t launcherPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    if (kind != kEventPress || event->interval < kMinInterval) return 0;
    LauncherData* data = static_cast<LauncherData*>(pageData(state, kPageAccess));
    if (data == nullptr || !gestureFirstPress(event, &data->lastGesture)) return 0;
    // A touch takes over from the soft keys: no icon stays marked.
    data->focus.store(kPageVideo);
    return -dispatchToControls(controlListOf(&state->ui, kPageAccess), &state->ui, event,
                               kEventPress);
}
