// Page 12, "Secondary media control": the small transport and playlist
// navigation panel the Playlist page opens over itself.
#pragma once

#include "core/app_state.h"

/** Slots of the page's controls. */
enum : int32_t {
    kScMeta = 0,
    kScScrollUp = 1,
    kScScrollDown = 2,
    kScArtZoom = 3,
    kScPlay = 4,
    kScPause = 5,
    kScStop = 6,
    kScPrevious = 7,
    kScNext = 8,
    kScOpen = 9,
    kScClose = 10,
    kScControlCount = 11,
};
/** Presses this close to the previous pointer event are bounces. */
constexpr int kScMinInterval = 80;

struct SecondaryControlData {
    int32_t x1, y1, x2, y2;  // the panel
    uint32_t lastGesture;    // gestureId of the last press taken
};

int32_t secondaryControlOpen(AppState* state, Frame* frame, void* data);
int32_t secondaryControlClose(AppState* state, Frame* frame, void* data);
void secondaryControlRender(AppState* state, Frame* frame, void* data);
int32_t secondaryControlInput(InputEvent* event, int32_t kind, void* context);

/** The play button: while stopped, the displayed playlist becomes the
 *  playing one and its selected track (else where it last played, else the
 *  first) is played, scrolled to and followed by the album shelf; while
 *  paused, playback resumes; while playing, nothing. */
void secondaryControlPlay(AppState* state);
