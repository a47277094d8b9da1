// Previous and next track of the playing playlist.
#pragma once

#include "core/app_state.h"

/** Plays the entry before the playing one, wrapping to the last. */
void trackStepPrevious(AppState* state);
/** Plays the entry after the playing one, wrapping to the first. */
void trackStepNext(AppState* state);
