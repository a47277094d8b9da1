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
    PlatThread* thread;
    bool libraryWhole;
};

namespace {
// The saved library always comes back first, so that what the command line
// queues is added to it and exit saves both. Returns the tracks read; `whole`
// is false when a quit stopped the restore half way: the library in memory
// is then only part of the file, which must not replace it.
int restoreLibrary(AppState* state, bool* whole) {
    PlaylistManager* manager = state->library.playlists;
    const int rootSlot = state->library.displayedPlaylist;
    PlaylistLoad load;
    appLoadBegin(state, &load);
    // libraryRestore in two steps: the pages draw while the file is read, so
    // the empty root playlist is given up only under renderMutex, when no
    // page is drawing it.
    const int tracks = playlistLoadFile(&load, manager, playlistManagerGet(manager, rootSlot),
                                        state->library.tagStore, kLibraryFileName);
    appLoadFinish(state, &load);
    if (lockRender(state)) {
        state->library.displayedPlaylist = libraryDropEmptyRoot(manager, rootSlot);
        unlockRender(state);
    }
    if (tracks > 0)
        playlistPageReset(state, playlistManagerGet(manager, state->library.displayedPlaylist), 0);
    *whole = !(load.cut & kLoadCutQuit);
    return tracks;
}

// The page start-up showed while loading is left for the media controls
// only while the user has not gone to another one.
void showFirstPage(AppState* state) {
    if (!lockRender(state)) return;
    if (currentPage(state) == kPageAccess && currentOverlay(state) == kPageNone)
        showPage(state, kPagePrimaryControl);
    unlockRender(state);
}

void runLoad(void* arg) {
    auto* job = static_cast<StartupLoadJob*>(arg);
    AppState* state = job->state;
    appLoadReportTo(&state->startup.tracks);
    const int restored = restoreLibrary(state, &job->libraryWhole);
    int queued = 0;
    bool resumed = false;
    if (!appQuitPending(state)) {
        state->startup.tracks.store(0);
        if (job->argc >= 2) state->startup.phase.store(kStartupLoadItem);
        CommandLineSources sources{state->library.browser, job->startFolder};
        queued = commandLineHandle(state, job->argc, job->argv, &sources);
        resumed = job->argc < 2 && state->resumeInTrack != 0 && resumeCue(state, kResumeRecordPath);
    }
    appLoadReportTo(nullptr);
    state->startup.phase.store(kStartupLoadNone);
    if (!appQuitPending(state) && (restored > 0 || queued != 0 || resumed)) showFirstPage(state);
    std::printf("quorbel: started: %d track%s restored, %d queued\n", restored,
                textPlural(restored), queued);
    std::fflush(stdout);
    eventSet(state->loop.tickEvent);
}
}  // namespace

StartupLoadJob* startupLoadStart(AppState* state, int argc, char** argv, const char* startFolder) {
    auto* job = new (std::nothrow) StartupLoadJob{state, argc, argv, startFolder, nullptr, true};
    if (job == nullptr) return nullptr;
    state->startup.tracks.store(0);
    // Without a library file there is nothing to say about reading it.
    struct stat st;
    const bool library = stat(kLibraryFileName, &st) == 0;
    state->startup.phase.store(library     ? kStartupLoadLibrary
                               : argc >= 2 ? kStartupLoadItem
                                           : kStartupLoadNone);
    job->thread = threadStart(runLoad, job, "qrb-load");
    if (job->thread == nullptr) runLoad(job);
    return job;
}

bool startupLoadJoin(StartupLoadJob* job) {
    if (job == nullptr) return false;
    job->state->startup.stop.store(1);
    threadJoin(job->thread);
    const bool whole = job->libraryWhole;
    delete job;
    return whole;
}
