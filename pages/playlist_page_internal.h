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

/** Row height of a zoom: the artwork's height, or 13 for text rows. */
float rowHeightFor(float zoom);
/** Distance from one row to the next. */
int rowPitchFor(float rowHeight);

/** The library's manager and tag store (null while there are none). */
PlaylistManager* manager(AppState* state);
TrackTagStore* store(AppState* state);

/** The control handler of the page's four buttons. */
int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state);

}  // namespace plpage
