// Touch on the Playlist page: the buttons take presses first; a tap on a
// row selects it (a second tap clears the selection); a drag moves the list
// with the finger, and its speed over the whole gesture keeps the list
// moving after the finger lifts.
#include <cstdlib>

#include "pages/playlist_page_internal.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/controls.h"

namespace {

constexpr int kSpareJump = 15;      // a producer's spare field jumping this far ...
constexpr int kSpareInterval = 60;  // ... this soon after the last sample: not a finger
constexpr int kFlingMinDistance = 10;

}  // namespace

namespace plpage {

// Gesture steps before the buttons: the ignore rule, the sample copy, the
// press record and the pen-up mark. False when the sample is to be
// ignored. Page lock held.
bool trackGesture(PlaylistPageData* page, PlaylistGestureWords* w, const InputEvent* event,
                  bool press) {
    if (page->dragState == kDragIgnore) {
        if (event->penUp != 0) page->dragState = kDragIdle;
        return false;
    }
    if (press && w->lastSample.spare != 0 &&
        std::abs(event->spare - w->lastSample.spare) > kSpareJump &&
        event->interval < kSpareInterval) {
        page->dragState = kDragIgnore;
        return false;
    }
    w->lastSample = *event;
    if (press && event->interval > plpage::kMinPressInterval) {
        w->pressX = event->x;
        w->pressY = event->y;
        w->dragDx = 0;
        w->dragDy = 0;
        page->dragState = kDragPressed;
        page->velocity = 0.0f;
        page->pressTime = event->time;
    }
    if (event->penUp != 0) page->dragState = kDragMoved;
    return true;
}

// The list follows the finger; at every pen-up sample the fling speed is
// that of the gesture so far. Page lock held.
void followFinger(PlaylistPageData* page, PlaylistGestureWords* w, const InputEvent* event) {
    const int dy = w->pressY - event->y;
    page->pixelOffset -= dy - w->dragDy;
    w->dragDx = w->pressX - event->x;
    w->dragDy = dy;
    w->flingWord = dy;
    if (page->dragState != kDragMoved) return;
    page->dragState = kDragIdle;
    const int elapsed = event->time - page->pressTime;
    if (elapsed > 0 && std::abs(dy) > kFlingMinDistance)
        page->velocity = static_cast<float>(std::abs(dy)) / static_cast<float>(elapsed);
}

}  // namespace plpage

namespace {

// The row under a press: selects it, or clears the selection it holds.
void toggleRow(PlaylistPageData* page, Playlist* playlist, PlaylistGestureWords* w, int x, int y) {
    int index = -1;
    {
        plpage::PageLock hold(page);
        for (const PlaylistRowRect& r : w->rowRects) {
            if (r.index < 0) break;
            if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) {
                index = r.index;
                break;
            }
        }
    }
    if (index < 0 || !playlistLock(playlist)) return;
    if (playlist->view != nullptr)
        playlist->view->selected = playlist->view->selected == index ? -1 : index;
    playlistUnlock(playlist);
}

}  // namespace

int32_t playlistPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    PlaylistPageData* page = playlistPageData(state);
    if (page == nullptr || page->lock == nullptr || event == nullptr) return 0;
    const int k = kind & 0xFFF;
    const bool press = k == kEventPress;
    {
        // Each gesture is taken once: a newer press, then its own samples.
        plpage::PageLock hold(page);
        if (!gestureTake(event, press, &page->lastGesture)) return 0;
    }

    PlaylistManager* manager = plpage::manager(state);
    const bool haveManager = manager != nullptr && playlistManagerLock(manager);
    Playlist* playlist = haveManager ? playlistPageDisplayed(state) : nullptr;
    bool take = true;
    if (playlistLock(playlist)) {
        PlaylistGestureWords* words = playlistGestureWords(playlist->view);
        if (words != nullptr) {
            plpage::PageLock hold(page);
            take = plpage::trackGesture(page, words, event, press);
        }
        playlistUnlock(playlist);
    }
    if (haveManager) playlistManagerUnlock(manager);
    if (!take) return 0;

    // The buttons first (they may switch the playlist shown).
    bool byControl = false;
    if (press)
        byControl = dispatchToControls(controlListOf(&state->ui, kPagePlaylist), &state->ui, event,
                                       kEventPress) != 0;

    if (manager == nullptr || !playlistManagerLock(manager)) return 0;
    playlist = playlistPageDisplayed(state);
    PlaylistGestureWords* words =
        playlist != nullptr ? playlistGestureWords(playlist->view) : nullptr;
    if (words != nullptr) {
        if (press && !byControl && event->interval > plpage::kMinPressInterval)
            toggleRow(page, playlist, words, event->x, event->y);
        if (playlistLock(playlist)) {
            plpage::PageLock hold(page);
            plpage::followFinger(page, words, event);
            playlistUnlock(playlist);
        }
    }
    playlistManagerUnlock(manager);
    return 0;
}
