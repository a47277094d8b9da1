// The deferred action table and the frame timer.
#pragma once

#include <cstdint>

#include "core/app_state.h"

/** Arms an action: its pending count goes up by one and it becomes due at
 *  nowMs + delayMs. A delay of 0 also sets frameReadyEvent. Wakes the main
 *  loop (tickEvent), which then runs it when it is due. Any thread; takes
 *  no lock. The caller passes an id 0..18. */
void scheduleAction(AppState* state, ActionId id, int32_t delayMs);

/** Milliseconds from `now` until the first armed action is due (0 when one
 *  is due already), -1 when none is armed. Any thread. */
int64_t actionsMsUntilDue(const AppState* state, uint32_t now);

/** Arms an action with pending count exactly 1 (not adding), due at `due`. */
void armActionOnce(AppState* state, ActionId id, uint64_t due);

/** Runs, in id order, every armed action that is due at `now`, once each,
 *  while `running` is set. Main thread only. */
void runDueActions(AppState* state, uint32_t now);

/** Fills the table with the program's handlers, nothing armed. */
void actionsInstall(AppState* state);

/** (Re)starts the periodic frame timer at `rate` frames per second. A rate
 *  whose period truncates to 0 ms (0, or above 1000) starts no timer and
 *  leaves frameTimer 0. */
void startFrameTimer(AppState* state, double rate);
/** (Re)starts the frame timer with a period in milliseconds (0 starts none). */
void startFrameTimerPeriod(AppState* state, uint32_t periodMs);
/** Stops the frame timer if one runs; frameTimer becomes 0. */
void killFrameTimer(AppState* state);

/** Ends the program through the quit action, as the exit page does: arms it
 *  with `delayMs` and wakes the main loop. Any thread. */
void requestQuit(AppState* state, int32_t delayMs);
