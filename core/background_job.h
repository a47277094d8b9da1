// Work a user asks for that may take long (fetching the lengths of a
// playlist's tracks, loading a playlist file) runs on a thread of its own,
// so that the console, touch input and a second launch's hand-off are
// served meanwhile. One job of each kind at a time; a quit stops a job at
// its next check (appQuitPending) and shutdown waits for it to end.
//
//     if (!backgroundJobStart(state, kJobLengths, fetchLengths, args))
//         postStatus(&state->ui, "...is running already");
#pragma once

#include <string>

#include "core/app_state.h"

enum BackgroundJobKind : int {
    kJobLengths = 0,   // the console's getlengths
    kJobPlaylistLoad,  // the Browser's "load playlist"
    kJobKinds,
};

/** What a job is given: a path or text and a number, as its kind needs. */
struct BackgroundJobArgs {
    std::string text;
    std::string name;
    int number = 0;
};

using BackgroundJobFn = void (*)(AppState* state, const BackgroundJobArgs& args);

/** Runs fn(state, args) on a thread of its own (here and now when no thread
 *  can be started). False, with nothing started, while a job of that kind
 *  still runs or once shutdown began. */
bool backgroundJobStart(AppState* state, BackgroundJobKind kind, BackgroundJobFn fn,
                        const BackgroundJobArgs& args);

/** True while a job of that kind runs. */
bool backgroundJobRunning(AppState* state, BackgroundJobKind kind);

/** Shutdown: no new job starts; waits for the running ones to end (a quit
 *  is pending by then, so they stop at their next check). */
void backgroundJobsStop(AppState* state);
