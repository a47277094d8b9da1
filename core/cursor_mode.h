// Leaving cursor mode, which pages and the player do as well as the hotkeys.
#pragma once

#include "core/app_state.h"

/** Cursor mode off: the mouse hook stops delivering and the desktop pointer
 *  goes back to where it was when cursor mode began. The hook stays
 *  installed; callers that are done with it call mHookUninstall. */
void cursorModeLeave(AppState* state);
