/*
 * Switches cursor mode off; a repeated call leaves the desktop pointer alone.
 */
#include "core/cursor_mode.h"

#include "hook/hook.h"

void cursorModeLeave(AppState* state) {
    const bool wasOn = state->cursor.mode.exchange(0) != 0;
    mHookOff();
    if (wasOn) hookPointerSet(state->cursor.savedX, state->cursor.savedY);
}
