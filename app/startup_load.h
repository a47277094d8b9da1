// The start-up load: the saved library, then the command line's item (or the
// place to resume), read on a thread of its own while the main loop already
// shows the panel, its progress at the panel's foot and takes input, so a
// library of a million tracks or a folder line "/" neither hides the panel
// nor keeps a quit waiting.
//
//     StartupLoadJob* job = startupLoadStart(state, argc, argv, startFolder);
//     mainLoopRun(state);                       // a quit stops the load early
//     const bool whole = startupLoadJoin(job);  // false: do not save the library
#pragma once

#include "core/app_state.h"

struct StartupLoadJob;

/** Starts the load. The launcher shows meanwhile; once the load is done the
 *  media controls take its place when there is something to play and the
 *  user has not gone elsewhere. When no thread can be started the load runs
 *  here and now. Null only when out of memory (nothing was loaded). */
StartupLoadJob* startupLoadStart(AppState* state, int argc, char** argv, const char* startFolder);

/** Waits for the load to end and frees the job. True when the saved library
 *  was read to its end (or there was none), so that exit may write it back;
 *  false when a quit cut it short: the file then keeps its content. */
bool startupLoadJoin(StartupLoadJob* job);
