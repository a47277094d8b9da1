// Page 4, "Clock": an analogue clock of the local time, shown when the
// player is idle. A touch goes back.
#pragma once

#include <ctime>

#include "core/app_state.h"

struct ClockData {
    Frame* face;  // images of the cache, looked up again at every render
    Frame* hourHand;
    Frame* minuteHand;
    Frame* secondHand;
    Frame* spare;  // the face's size; owned
    int32_t reserved;
    int32_t faceX, faceY;  // top-left of the face
    uint32_t lastGesture;  // gestureId of the last press taken
};

/** Loads the face and hands and places the face. Returns 1, also when an
 *  image is missing (it is then not drawn). */
int32_t clockPageOpen(AppState* state, Frame* frame, void* data);
int32_t clockPageClose(AppState* state, Frame* frame, void* data);
void clockPageRender(AppState* state, Frame* frame, void* data);
int32_t clockPageInput(InputEvent* event, int32_t kind, void* context);

/** Draws the clock showing `time` (its hour, minute and second). */
void clockPageDraw(AppState* state, Frame* frame, ClockData* data, const std::tm& time);

/** Hand angles in degrees, clockwise from twelve. The hour hand turns twice
 *  a day and is not folded into one turn (15:30 gives 465). */
double clockHourAngle(int hours, int minutes);
double clockMinuteAngle(int minutes);
double clockSecondAngle(int seconds);
