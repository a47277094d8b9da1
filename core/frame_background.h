// What the main loop draws around the pages of every frame.
#pragma once

#include "core/app_state.h"

/** Paints the frame's background before the pages draw (MediaHooks::drawBackground). */
void frameDrawBackground(AppState* state, Frame* frame);
/** Draws what goes over every page: notices, console, figures, cursor. */
void frameDrawFigures(AppState* state, Frame* frame);
/** The console's line (when `console`), then the status lines: at the top,
 *  or below the console's line box while it is shown. */
void frameDrawConsoleAndNotices(AppState* state, Frame* frame, bool console);
/** One turn's picture: the background, the current page, its overlay, then
 *  the figures. When the background and both pages tell their picture by a
 *  key and it is the last turn's, that picture is copied instead of drawn;
 *  when the figures are the last turn's too, the frame is left as it is and
 *  the result is false (true: the frame was drawn). Main thread, under
 *  renderMutex. */
bool frameRender(AppState* state, Frame* frame);
/** Forgets what the main frame holds, for whoever draws into it outside a
 *  turn: the next turn draws it again. */
void frameForgetShown(AppState* state);
