// Wiring the modules into the core: the deferred actions every module fills
// and the media hooks of the main loop.
#pragma once

#include "core/app_state.h"

/** Clears the action table and fills it with the handlers of the core, the
 *  display and the media engine, and points the core's media hooks at the
 *  media engine. Nothing is armed. */
void appInstallHandlers(AppState* state);
