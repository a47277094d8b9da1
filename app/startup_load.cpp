/*
 * Restores the library first, then queues the command line's items or, without arguments, may cue
 * the saved place. The job carries the inputs to runLoad and the restore's verdict back;
 * startupLoadJoin reads that verdict only after the join. Progress and the stop request go through
 * state->startup instead, which both threads can reach during the load. A job must be joined once,
 * as joining frees it.
 */
#include "app/startup_load.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "app/command_line.h"
#include "core/app_load.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "media/resume.h"
#include "pages/browser_page.h"
#include "pages/playlist_page.h"
#include "platform/platform.h"
#include "playlist/library.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"

struct StartupLoadJob {
    AppState* state;
    int argc;
    char** argv;
    const char* startFolder;
    StartupRestoreFn restore;
    PlatThread* thread;
    LibraryRestore library;
};

namespace {
// The page start-up showed while loading is left for the media controls
// only while the user has not gone to another one.
void showFirstPage(AppState* state) {
    // The page test and the switch share one hold of the render lock; without it the page stays.
    if (!lockRender(state)) return;
    if (currentPage(state) == kPageAccess && currentOverlay(state) == kPageNone)
        showPage(state, kPagePrimaryControl);
    unlockRender(state);
}

void runLoad(void* arg) {
    auto* job = static_cast<StartupLoadJob*>(arg);
    AppState* state = job->state;
    appLoadReportTo(&state->startup.tracks);
    job->library = job->restore(state);
    const int restored = job->library.tracks;
    int queued = 0;
    bool resumed = false;
    if (!appQuitPending(state)) {
        // The count returns to 0 before the phase changes, so the library's total is not taken for
        // the item's.
        state->startup.tracks.store(0);
        if (job->argc >= 2) state->startup.phase.store(kStartupLoadItem);
        CommandLineSources sources{state->library.browser, job->startFolder};
        queued = commandLineHandle(state, job->argc, job->argv, &sources);
        resumed = job->argc < 2 && state->resumeInTrack != 0 &&
                  resumeCue(state, appFilePath(state, kFileResume));
    }
    appLoadReportTo(nullptr);
    state->startup.phase.store(kStartupLoadNone);
    // Any nonzero queued counts, even a negative one; with 0 restored, 0 queued and nothing
    // resumed the page stays.
    if (!appQuitPending(state) && (restored > 0 || queued != 0 || resumed)) showFirstPage(state);
    std::printf("quorbel: started: %d track%s restored, %d queued\n", restored,
                textPlural(restored), queued);
    std::fflush(stdout);
    eventSet(state->loop.tickEvent);
}
}  // namespace

StartupLoadJob* startupLoadStart(AppState* state, int argc, char** argv, const char* startFolder,
                                 StartupRestoreFn restore) {
    auto* job =
        new (std::nothrow) StartupLoadJob{state,
                                          argc,
                                          argv,
                                          startFolder,
                                          restore,
                                          nullptr,
                                          LibraryRestore{0, -1, kLibraryUnfinished, std::string()}};
    if (job == nullptr) return nullptr;
    state->startup.tracks.store(0);
    // Without a library file there is nothing to say about reading it.
    struct stat st;
    const bool library = stat(appFilePath(state, kFileLibrary), &st) == 0;
    // Set before the thread starts, so it cannot overwrite a phase stored by runLoad. Without a
    // library file, argc 2 gives kStartupLoadItem and argc 1 kStartupLoadNone.
    state->startup.phase.store(library     ? kStartupLoadLibrary
                               : argc >= 2 ? kStartupLoadItem
                                           : kStartupLoadNone);
    // runLoad may already be running before this assignment, so it must not read job->thread.
    job->thread = threadStart(runLoad, job, "qrb-load");
    if (job->thread == nullptr) runLoad(job);
    return job;
}

LibraryRestore startupLoadJoin(StartupLoadJob* job) {
    if (job == nullptr) return LibraryRestore{0, -1, kLibraryUnfinished, std::string()};
    // The stop goes first, or the join would wait out the whole load.
    job->state->startup.stop.store(1);
    threadJoin(job->thread);
    LibraryRestore library = job->library;
    delete job;
    return library;
}
