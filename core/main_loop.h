// The main loop, input dispatch and the render lock.
#pragma once

#include <cstdint>

#include "core/app_state.h"

/** Runs main-loop turns until `running` is 0. */
void mainLoopRun(AppState* state);
/** One turn: waits at most waitMs (1500 in the loop) for tickEvent, then
 *  renders and refreshes. Returns 1 when the turn rendered, 0 on timeout. */
int mainLoopTurn(AppState* state, int waitMs);

/** Hands one event to the overlay page and then the current page. Returns the
 *  last handler result, 0 when refused by the gesture rule, -2 when filtered. */
int32_t dispatchInput(InputEvent* event, int32_t kind, AppState* state);

/** Takes renderMutex without a time limit; true on success. */
bool lockRender(AppState* state);
void unlockRender(AppState* state);

/** Asks for a fresh frame and waits (up to timeoutMs) until two more turns
 *  have rendered, so that a snapshot shows the current state. */
void waitForFrame(AppState* state, int timeoutMs);
