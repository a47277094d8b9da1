// The console's keys as the message window receives them while the
// keyboard hook is on.
#pragma once

#include "core/app_state.h"
#include "platform/platform.h"

/** A key-down message: Escape closes the console; the navigation keys
 *  (codes 33..46) go to the edit line. */
void consoleKeyDown(AppState* state, PlatMsgWindow* window, int32_t key);
/** A character message: typed into the edit line (or handed to Tetris
 *  while it is the current page). Enter runs the line with the keyboard
 *  hook off, and the console opens again when the line asks for it. */
void consoleCharacter(AppState* state, PlatMsgWindow* window, int32_t character);
