// Previous and next track of the playing playlist.
#pragma once

#include "core/app_state.h"

/** Plays the entry before the playing one, wrapping to the last. */
void trackStepPrevious(AppState* state);
/** Plays the entry after the playing one, wrapping to the first. */
void trackStepNext(AppState* state);
/** Starts playback while nothing plays: the loaded medium from its start,
 *  else the playing playlist's playing entry (its first when none is
 *  marked). Returns 1 when something started. */
int trackPlayCurrent(AppState* state);
