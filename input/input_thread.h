// The two background threads: the hotkey thread with the message window and
// the input thread that delivers queued pointer events to the pages.
#pragma once

#include "core/app_state.h"

/** Creates the input queue with its lock and event, then starts the hotkey
 *  thread and the input thread. Returns 1; 0 when something could not be made
 *  (what was made is stopped again). */
int inputThreadsStart(AppState* state);
/** Ends both threads and frees the queue's lock and event. */
void inputThreadsStop(AppState* state);
