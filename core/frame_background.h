// What the main loop draws around the pages of every frame.
#pragma once

#include "core/app_state.h"

/** Paints the frame's background before the pages draw (MediaHooks::drawBackground). */
void frameDrawBackground(AppState* state, Frame* frame);
/** Draws what goes over every page: notices, console, figures, cursor. */
void frameDrawFigures(AppState* state, Frame* frame);
