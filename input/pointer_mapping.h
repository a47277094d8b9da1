// Cursor mode: the hooked desktop mouse drives a cursor on the panel and its
// clicks become touches, queued for the input thread like any other.
#pragma once

#include "core/app_state.h"

/** The mouse hook's callback (see MouseHookCallback): maps desktop motion to
 *  the panel cursor and buttons to press, drag and release events, which it
 *  only queues. Returns 1 (withhold), 0 with `running` 0. */
int pointerMouseCallback(void* state, int message, int x, int y);

/** Starts cursor mode on an installed mouse hook: saves the desktop pointer,
 *  centres the panel cursor and switches the hook on. When the hook cannot
 *  take the pointer, cursor mode stays off. */
void cursorModeEnter(AppState* state);

/** The cursor hotkey: a drag in progress is ended with a release, then
 *  cursor mode is left (and the hook uninstalled) or the hook installed and
 *  cursor mode entered. Wakes an idle program. */
void cursorModeToggle(AppState* state);
