// Page 11, "Playlist": the tracks of the displayed playlist as a list that
// scrolls and flings under a finger, with text rows or artwork rows (artist,
// album, length and, for the playing track, a progress bar). While it is
// open the page owns the metadata worker and asks it for the rows that come
// into view.
//
// Threads: render runs on the main thread, input and the operations below
// on the input thread, the hotkey thread (commands) or the main thread. The
// page's scroll and gesture words are guarded by the page's own lock, which
// is always taken last and never held while calling out; callers hold no
// playlist or tag store lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/app_state.h"
#include "ui/image_cache.h"

struct MetaWorker;
struct Playlist;
struct PlaylistViewState;

constexpr int kArtThumbCount = 32;
constexpr int kRowRectCount = 31;  // the table's last entry closes it (index -1)
constexpr float kZoomStart = 0.3f;

/** Control ids of the page. */
enum : int32_t {
    kPlOverlay = 0,  // opens the media control overlay (page 12)
    kPlClose = 1,
    kPlPrevious = 2,  // previous playlist
    kPlNext = 3,      // next playlist
    kPlControlCount = 4,
};

/** Drag states of a gesture. */
enum : int32_t { kDragIgnore = -1, kDragIdle = 0, kDragPressed = 1, kDragMoved = 2 };

/** One artwork thumbnail: the track's artwork scaled for one zoom. */
struct ArtThumb {
    Frame* frame;  // resized on use
    uint32_t hash;
    float zoom;
};

/** When a page asks the worker again for what it shows: at once when it
 *  shows something else, else once a second, so that tracks still being
 *  fetched are not queued again on every frame. */
struct MetaAskPacer {
    int32_t where;  // what was shown when it asked (a top row, a middle item)
    float at;       // the frame clock then
    bool asked;
};
struct PlaylistPageData {
    // Scroll and gesture words (the page lock guards them together).
    int32_t topRow;       // first (partly) visible track
    int32_t pixelOffset;  // of the first row; <= 0 while it is partly out
    float rowHeight;
    float zoom;  // artwork zoom, 0 = text rows
    int32_t dragState;
    int32_t pressTime;  // event time of the press that began the gesture
    float velocity;     // fling speed, pixels per millisecond
    uint32_t lastGesture;
    int32_t drawnTopRow;  // topRow the last render started from
    int32_t lastDrawnRow;
    int32_t pressedRow;     // the Playlists page: the row a tap began on, -1 none
    MetaAskPacer coverAsk;  // the Playlists page: asking for covers

    Frame* rowFrame;  // one text line: the title caption is made in it
    ArtThumb artThumbs[kArtThumbCount];
    int32_t nextThumb;
    Frame* noArtScaled;  // the no-artwork picture for noArtZoom
    float noArtZoom;
    ImageId noArtId;
    MetaWorker* worker;
    PlatMutex* lock;
    char titleText[320];  // caption last made into rowFrame
};

/** One row's hit rectangle (corners inclusive) and track index. */
struct PlaylistRowRect {
    int32_t x1, y1, x2, y2, index;
};

/** What the page keeps per playlist, laid over the view state's page words
 *  (zero at creation): the rows drawn last, the last input sample, the
 *  press position, the drag distance and the fling direction word (the last
 *  drag dy; below 1 the fling moves the list down). */
struct PlaylistGestureWords {
    PlaylistRowRect rowRects[kRowRectCount];
    InputEvent lastSample;
    int32_t pressX, pressY;
    int32_t dragDx, dragDy;
    int32_t flingWord;
};
/** The page's words of a playlist's view state. */
PlaylistGestureWords* playlistGestureWords(PlaylistViewState* view);

int32_t playlistPageOpen(AppState* state, Frame* frame, void* data);
int32_t playlistPageClose(AppState* state, Frame* frame, void* data);
void playlistPageRender(AppState* state, Frame* frame, void* data);
int32_t playlistPageInput(InputEvent* event, int32_t kind, void* context);

// ---------------------------------------------------------------------------
// Operations other pages and the commands call

/** The page's private block, or null before the pages are registered. */
PlaylistPageData* playlistPageData(AppState* state);
/** The metadata worker while the page is open, else null. */
MetaWorker* playlistPageWorker(AppState* state);

/** Points the page at `playlist` from track `index`: clears its drag and
 *  fling words, drops a selection past its end, cancels the worker's
 *  requests and queues tracks index..index + 10; the album shelf follows
 *  the track. */
void playlistPageReset(AppState* state, Playlist* playlist, int index);
/** Scrolls so that track `index` is the top row, at rest. */
void playlistPageScrollTo(AppState* state, int index);
/** The overlay's scroll buttons: direction < 0 flings the list up to the
 *  earlier tracks, > 0 down to the later ones (offset 5 px, speed 5). */
void playlistPageScrollButton(AppState* state, int direction);
/** The overlay's art button: zoom + 0.1, above 1.05 back to 0 (text rows). */
void playlistPageZoomStep(AppState* state);
/** Sets the zoom (the "artsize" command: value x 0.1). */
void playlistPageSetZoom(AppState* state, float zoom);
float playlistPageZoom(AppState* state);
/** Tells the page that track `index` of `playlist` plays now: it becomes
 *  the playlist's playing index (the row the page highlights), finished and
 *  stale metadata requests are given back and the track is asked for. */
void playlistPageSetPlaying(AppState* state, Playlist* playlist, int index);
/** Asks the page's worker for tracks first..last of the playlist. Returns
 *  the number of requests queued (0 while the page is closed). */
int playlistPageRequestMeta(AppState* state, Playlist* playlist, int first, int last);

/** True (and noted) when the page should ask now. */
bool metaAskDue(MetaAskPacer* pacer, int where, float nowMs);

/** Asks the worker only for those of tracks first..last whose metadata has
 *  not been retrieved yet, so that asking every frame costs lookups, not
 *  parses. Returns the number queued. Same threads and locks as above. */
int playlistPageRequestMissing(AppState* state, Playlist* playlist, int first, int last);

/** The displayed playlist (AppState displayedPlaylist), or the first one
 *  when that slot is empty (displayedPlaylist then follows); null when the
 *  library has none. The caller holds the manager lock while using it. */
Playlist* playlistPageDisplayed(AppState* state);
