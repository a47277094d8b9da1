// The start-up load: the saved library, then the command line's item (or the
// place to resume), read on a thread of its own while the main loop already
// shows the panel, its progress at the panel's foot and takes input, so a
// library of a million tracks or a folder line "/" neither hides the panel
// nor keeps a quit waiting.
//
//     StartupLoadJob* job = startupLoadStart(state, argc, argv, startFolder, restore);
//     mainLoopRun(state);                                // a quit stops the load early
//     const LibraryRestore library = startupLoadJoin(job);  // what exit may do with the file
#pragma once

#include "core/app_state.h"
#include "playlist/library.h"

struct StartupLoadJob;

/** Restores the saved library (and says what is kept of its file). */
using StartupRestoreFn = LibraryRestore (*)(AppState* state);

/** Starts the load. The launcher shows meanwhile; once the load is done the
 *  media controls take its place when there is something to play and the
 *  user has not gone elsewhere. When no thread can be started the load runs
 *  here and now. Null only when out of memory (nothing was loaded). */
StartupLoadJob* startupLoadStart(AppState* state, int argc, char** argv, const char* startFolder,
                                 StartupRestoreFn restore);

/** Waits for the load to end and frees the job. Returns the restore's
 *  verdict on the library file, kLibraryUnfinished (nothing is saved) when a
 *  quit cut the read short or there was no job. */
LibraryRestore startupLoadJoin(StartupLoadJob* job);
