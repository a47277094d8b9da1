// Screen blanking: after blankAfterMs in the idle state the panel goes dark,
// by the device itself where it can (the framebuffer's blank ioctl), else by
// black frames. The first touch or soft key lights it again and does nothing
// else.
#pragma once

#include <cstdint>

#include "core/app_state.h"

enum BlankState : int32_t {
    kBlankLit = 0,
    kBlankByDevice = 1,  // the device is powered down; nothing is drawn
    kBlankByFrame = 2,   // the frames are black
};

/** Main loop, after the idle check: darkens the panel once the idle state
 *  has lasted blankAfterMs at `nowMs` (platTickMs). */
void blankCheck(AppState* state, uint64_t nowMs);

/** Milliseconds from `nowMs` (platTickMs) until blankCheck darkens the
 *  panel (0 when it would now), -1 when it is not going to (lit by
 *  activity, dark already, or no blank time set). */
int64_t blankMsUntilDue(const AppState* state, uint64_t nowMs);

/** Any thread, first thing for every user input: when the panel is dark it
 *  is lit again, the frame rate restored and true returned; the caller then
 *  drops the input. False while the panel is lit. */
bool blankWake(AppState* state);
