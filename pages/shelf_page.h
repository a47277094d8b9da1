// Pages 14 "Playlists Shelf" and 15 "Album Shelf": the library as a cover
// flow. Page 14 has one picture per playlist slot (its cover), page 15 one
// per track of the displayed playlist (its artwork). A tap on a side
// picture glides the strip to it; a tap on the middle one opens that
// playlist on page 15 (page 14) or selects the track (page 15). The slider
// band jumps along strips of four items or more; page 15 also has a
// drop-down menu of playback buttons.
//
// Threads: the carousel lives on the main thread, in render. Input, the
// commands and the other pages only leave requests in atomic words (a jump,
// a glide, a slider grab) that the next frame applies, and read what the
// last frame drew (the pictures' places) under the page's leaf lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/app_state.h"
#include "pages/playlist_page.h"
#include "ui/carousel.h"
#include "ui/image_cache.h"

struct PlatMutex;

/** Page 14's controls (ids equal indices). */
enum : int32_t {
    kSpPlaying = 0,  // glide to the playing playlist
    kSpClose = 1,
    kSpSliderBand = 2,
    kSpSliderTip = 3,
    kSpControlCount = 4,
};

/** Page 15's controls by index; indices 8, 9 and 10 carry the media
 *  control page's ids of stop, previous and next. */
enum : int32_t {
    kAsClose = 0,
    kAsSliderBand = 1,
    kAsSliderTip = 2,
    kAsMenuOpen = 3,   // the closed menu's handle
    kAsMenuClose = 4,  // the open menu's lower edge
    kAsPlaying = 5,    // glide to the playing (or selected) track
    kAsPlay = 6,
    kAsPause = 7,
    kAsStop = 8,
    kAsPrevious = 9,
    kAsNext = 10,
    kAsMeta = 11,
    kAsControlCount = 13,
};

/** Where a picture was drawn last, and its item. */
struct ShelfHit {
    int32_t x, y, w, h, index;
};

struct ShelfPageData {
    Carousel carousel;   // main thread only
    ShelfSlider slider;  // main thread only
    AppState* state;
    PageId page;

    // Requests for the next frame (any thread).
    std::atomic<int32_t> pendingJump;
    std::atomic<int32_t> pendingIndex;
    std::atomic<int32_t> glideRequest;  // item x 2 + 1 for a tap's speed; -1 none
    std::atomic<int32_t> stepReset;     // back to the resting speed
    std::atomic<int32_t> sliderGrabbed;
    std::atomic<int32_t> grabX;  // frame column of the grab
    std::atomic<int32_t> menuOpen;

    // What the last frame showed (any thread reads).
    std::atomic<int32_t> current;
    std::atomic<int32_t> target;

    PlatMutex* lock;                 // a leaf lock over hits
    ShelfHit hits[kCarouselPlaces];  // front first
    int32_t hitCount;
    uint32_t lastGesture;

    // The album shelf's view of its playlist, taken at the start of a frame.
    const void* shownList;  // compared only: a new playlist moves the strip
    int32_t markSelected;
    int32_t markPlaying;  // -1 unless the shown playlist plays

    MetaAskPacer metaAsk;  // asking the worker for the items around the middle

    ImageId placeholderId;  // "shelf/noart128x128.png"
    ImageId shadowId;       // "artshadow.png"
    ImageId menuId;         // "shelf/dropmenuopen.png"
};

int32_t playlistsShelfOpen(AppState* state, Frame* frame, void* data);
int32_t playlistsShelfClose(AppState* state, Frame* frame, void* data);
void playlistsShelfRender(AppState* state, Frame* frame, void* data);
int32_t playlistsShelfInput(InputEvent* event, int32_t kind, void* context);

int32_t albumShelfOpen(AppState* state, Frame* frame, void* data);
int32_t albumShelfClose(AppState* state, Frame* frame, void* data);
void albumShelfRender(AppState* state, Frame* frame, void* data);
int32_t albumShelfInput(InputEvent* event, int32_t kind, void* context);

// ---------------------------------------------------------------------------
// Operations other pages and the commands call (any thread)

/** The page's private block, or null before the pages are registered. */
ShelfPageData* shelfPageData(AppState* state, PageId page);
/** Moves a shelf: the next frame centres it on item `index` (kept within
 *  its items) at rest. */
void shelfMoveTo(AppState* state, PageId page, int index);
/** Moves the shelf again to where it is (its items changed). */
void shelfRefresh(AppState* state, PageId page);
/** Glides a shelf to item `index` (the playing buttons and the commands). */
void shelfGlideTo(AppState* state, PageId page, int index);
/** The album shelf follows track `index` of the displayed playlist: it
 *  glides there while it is the current page. */
void albumShelfFollow(AppState* state, int index);
/** The item in the middle of the shelf in its last frame. */
int shelfCurrent(AppState* state, PageId page);
