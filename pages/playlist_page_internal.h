// Inside the Playlist page: what its open/close, render and input files
// share.
#pragma once

#include "pages/playlist_page.h"
#include "platform/platform.h"

struct Control;
struct PlaylistManager;
struct TrackTagStore;

namespace plpage {

constexpr int kMinHandlerInterval = 100;  // the page's buttons ignore quicker presses
constexpr int kMinPressInterval = 80;     // quicker presses are bounces
constexpr int kRequestAhead = 10;         // tracks asked for from a reset

/** Holds the page lock for a scope; the lock is the innermost of all. */
class PageLock {
public:
    explicit PageLock(PlaylistPageData* data) : lock_(data->lock) { mutexLock(lock_); }
    ~PageLock() { mutexUnlock(lock_); }
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;

private:
    PlatMutex* lock_;
};

/** The scroll record's part of opening a list page: its lock, the 32
 *  thumbnails (8 x 8 frames), the row frame, the zoom, rest at the top.
 *  False when the lock cannot be made. */
bool openScroll(AppState* state, PlaylistPageData* page, const Frame* frame, float zoom);
/** Deletes the row frame and the thumbnails, then the lock. */
void closeScroll(PlaylistPageData* page);

/** Row height of a zoom: the artwork's height, or 13 for text rows. */
float rowHeightFor(float zoom);
/** Distance from one row to the next. */
int rowPitchFor(float rowHeight);
/** Keeps the top row within a list of `rows` rows (the first one when it is
 *  empty); a top row moved back in starts flush. */
void clampTopRow(PlaylistPageData* page, int rows);

/** The library's manager and tag store (null while there are none). */
PlaylistManager* manager(AppState* state);
TrackTagStore* store(AppState* state);

/** Steps a fling by one frame: the speed drops by 0.01 and the list moves
 *  by ten times it, down while the fling word is below 1. Page lock held. */
void stepFling(PlaylistPageData* page, PlaylistGestureWords* words);
/** The thumbnail of a track's artwork at `zoom`: a cached one, else the
 *  loaded artwork scaled into the next entry; null without artwork. Store
 *  lock held. */
const Frame* artThumb(PlaylistPageData* page, TrackTagStore* store, uint32_t hash, float zoom);
/** Gesture steps before the buttons: the ignore rule, the sample copy, the
 *  press record and the pen-up mark. False when the sample is to be
 *  ignored. Page lock held. */
bool trackGesture(PlaylistPageData* page, PlaylistGestureWords* w, const InputEvent* event,
                  bool press);
/** The list follows the finger's vertical way; at a pen-up sample the fling
 *  speed becomes that of the whole gesture. Page lock held. */
void followFinger(PlaylistPageData* page, PlaylistGestureWords* w, const InputEvent* event);

/** The control handler of the page's four buttons. */
int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state);

}  // namespace plpage
