// Whether the console is open: its own state, so that it opens, takes keys
// and closes the same way with or without a window system. Where the keyboard
// hook can be had, opening the console also takes the desktop's keyboard for
// it; without one (no X display) the browsers' keys reach it alone.
#pragma once

#include "core/app_state.h"

/** Nonzero while the console is open (drawn over the page, taking keys). */
bool consoleIsOpen(const AppState* state);
/** Opens the console and, when the hook can have it, the desktop's keyboard
 *  for it. Any thread. */
void consoleOpen(AppState* state);
/** Closes the console and gives the desktop its keyboard back. Any thread. */
void consoleClose(AppState* state);
