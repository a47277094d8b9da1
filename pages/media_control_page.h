// Page 1, "Primary media control": the full-screen transport panel over the
// video, with the position bar, the volume bar, the elapsed / total time and
// the buttons that lead to the other pages. It hides itself after
// overlayTimeMs; every touch on it renews that time.
#pragma once

#include <cstddef>

#include "core/app_state.h"

struct NoticeList;

/** Control ids (= indices) of the page. */
enum : int32_t {
    kMcPlay = 0,
    kMcPause = 1,
    kMcStop = 2,
    kMcPrevious = 3,
    kMcNext = 4,
    kMcRewind = 5,
    kMcFastForward = 6,
    kMcExit = 7,
    kMcPosition = 8,
    kMcVolumeBase = 9,
    kMcVolumeFill = 10,
    kMcKnob = 11,
    kMcOpen = 12,
    kMcShelf = 13,
    kMcTime = 14,
    kMcChapters = 15,
    kMcClock = 16,
    kMcHome = 17,
    kMcMeta = 18,
    kMcGuide = 19,
    kMcCodec = 20,
    kMcMouseHook = 21,
    kMcChapterNext = 22,
    kMcChapterPrevious = 23,
    kMcHandOff = 24,
    kMcControlCount = 25,
};

/** How far rewind and fast forward move the position per press. */
constexpr float kMcSeekStep = 0.004f;

struct MediaControlData {
    NoticeList* mediaNotices;  // track banners (12 lines, centred)
    uint32_t lastGesture;      // gestureId of the last press taken
    int32_t backgroundId;      // "bgimage.png": the audio background
    int32_t cursorId;          // "cursor.png": the hooked pointer
};

int32_t mediaControlOpen(AppState* state, Frame* frame, void* data);
int32_t mediaControlClose(AppState* state, Frame* frame, void* data);
void mediaControlRender(AppState* state, Frame* frame, void* data);
int32_t mediaControlInput(InputEvent* event, int32_t kind, void* context);

/** The page's button handler; the Secondary media control page lends it
 *  for its transport buttons (ids 2, 3, 4 and 12). Event x and y are
 *  relative to the control. Returns 1 for the knob, else 0. */
int mediaControlHandler(InputEvent* event, struct Control* control, int32_t id, int32_t kind,
                        AppState* state);

/** The track banner list, kept in the page's data; null before the page
 *  opened or after it closed. Any thread. */
NoticeList* mediaControlNotices(AppState* state);
/** While playback stands stopped at a track that could not be played, its
 *  name centred at row y ("could not play '...'"), in the banners' look.
 *  Main thread, under renderMutex. */
void mediaControlDrawFailure(AppState* state, Frame* frame, int y);
/** The audio background and the pointer image, loaded when the page opened;
 *  null when missing. Main thread. */
Frame* mediaControlBackground(AppState* state);
Frame* mediaControlCursor(AppState* state);

/** The elapsed and total time as the page shows them, "m:ss/m:ss" (both
 *  "0:00" until the track has a length and has left its start). */
void mediaControlTimeText(const struct PlayerSession* player, char* text, size_t size);
/** The volume a press at row y of a volume bar of height h asks for: 100 at
 *  the top row (y 1), 0 at the bottom (y h), clamped to 0..100. */
int mediaControlVolumeAt(int y, int h);
/** The position a press at column x of a position bar of width w asks for:
 *  0 at x 8, 1 at x w, clamped to 0..1. */
float mediaControlPositionAt(int x, int w);
