#include "app/lifecycle.h"

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/handlers.h"
#include "app/page_table.h"
#include "app/startup_load.h"
#include "config/settings_file.h"
#include "console/console.h"
#include "core/actions.h"
#include "core/app_load.h"
#include "core/background_job.h"
#include "core/blanking.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "core/settings_apply.h"
#include "display/display.h"
#include "display/web_panel.h"
#include "hook/hook.h"
#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "input/input_queue.h"
#include "input/input_thread.h"
#include "media/player_session.h"
#include "media/resume.h"
#include "media/sleep_timer.h"
#include "mpris/mpris.h"
#include "pages/browser_page.h"
#include "pages/playlist_page.h"
#include "platform/platform.h"
#include "platform/quit_signals.h"
#include "playlist/library.h"
#include "playlist/m3u.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/image_cache.h"
#include "ui/notices.h"

namespace {
const char* const kInstanceName = "QUORBEL_MMCEUPEVENT";

// Another instance runs: wake it and hand it the file (the first argument;
// more are ignored), then leave. Without an argument it is only woken. A
// file it did not take, or an instance that could not be reached, ends
// with kExitNotHandedOver and says why.
constexpr int kHandOffPatienceMs = 5000;

int handOffToRunningInstance(int argc, char** argv) {
    const std::string path = argc >= 2 && argv[1] != nullptr ? argv[1] : "";
    return handOffDeliver(kMessageWindowName, path, kHandOffPatienceMs) == kHandOffTaken
               ? 0
               : kExitNotHandedOver;
}

bool panelOpen(AppState* state) {
    return lDriverNameToID(state->display.handle, "G19", 1) != 0;
}

void freeArtwork(void* image) {
    lDeleteFrame(static_cast<Frame*>(image));
}

void freeLibrary(AppState* state) {
    playlistManagerFree(state->library.playlists);
    state->library.playlists = nullptr;
    tagStoreFree(state->library.tagStore);
    state->library.tagStore = nullptr;
}

// The last part of a path, for the panel's narrow lines.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Says a refusal to keep the user's file as it is, once: on stderr in one
// line, and on the panel in lines short enough for its width.
void sayKept(AppState* state, const std::string& text, std::initializer_list<std::string> panel) {
    std::fprintf(stderr, "quorbel: %s\n", text.c_str());
    for (const std::string& line : panel) postStatus(&state->ui, "%s", line.c_str());
}

// The saved library always comes back first, so that what the command line
// queues is added to it and exit saves both. A library file that was not
// read whole, or that the user made read-only, is never replaced: that is
// said here, once.
LibraryRestore restoreLibrary(AppState* state) {
    PlaylistLoad load;
    appLoadBegin(state, &load);
    LibraryRestore restored =
        libraryRestore(state->library.playlists, state->library.tagStore,
                       state->library.displayedPlaylist, appFilePath(state, kFileLibrary), &load);
    appLoadFinish(state, &load);
    state->library.displayedPlaylist = restored.displayed;
    if (restored.tracks > 0)
        playlistPageReset(state, playlistManagerGet(state->library.playlists, restored.displayed),
                          0);
    const std::string file = appFilePath(state, kFileLibrary);
    const std::string name = baseName(file);
    if (restored.keep == kLibraryUnread) {
        const std::string aside = libraryAsidePath(file.c_str());
        sayKept(state,
                file + " was not read whole (" + restored.why +
                    "): it is kept as it is, and this run's library is saved to " + aside,
                {name + " not read whole, kept:", restored.why,
                 "this run's library: " + baseName(aside)});
    } else if (restored.keep == kLibraryReadOnly) {
        sayKept(state,
                file +
                    " is read-only: it is kept as it is, and this run's changes to the "
                    "library are not saved",
                {name + " is read-only: kept, not saved"});
    }
    return restored;
}

// An add refused because the library holds its limit of tracks; said once
// until the library has room again.
void onLibraryFull(void* user, int limit) {
    char text[128];
    std::snprintf(text, sizeof text, "the library is full: %d tracks; nothing more is added",
                  limit);
    std::fprintf(stderr, "quorbel: %s\n", text);
    postStatus(&static_cast<AppState*>(user)->ui, "Library full (%d tracks): no more added", limit);
}

void sayKeptSettings(AppState* state) {
    const std::string why = settingsKeptReason(state->config);
    if (!why.empty())
        sayKept(state,
                std::string(appFilePath(state, kFileSettings)) + ": " + why +
                    "; it is kept as it is, and settings changed in this run are not saved",
                {"config.cfg kept, settings not saved:", why});
}

void saveLibrary(AppState* state, const LibraryRestore& restored) {
    const char* file = appFilePath(state, kFileLibrary);
    PlaylistManager* manager = state->library.playlists;
    TrackTagStore* store = state->library.tagStore;
    int error = 0;
    switch (restored.keep) {
        case kLibraryReplace: {
            const int saved = librarySave(manager, store, file, &error);
            if (saved == kLibrarySaveRefused) {
                // Made read-only (or replaced) while the program ran.
                std::fprintf(stderr,
                             "quorbel: %s is read-only or not a file: it is kept as it is, and "
                             "this run's changes to the library are not saved\n",
                             file);
            } else if (saved == kLibrarySaveFailed) {
                std::fprintf(stderr,
                             "quorbel: the library could not be saved (%s); %s keeps its old "
                             "content\n",
                             std::strerror(error), file);
                ++state->saveFailures;
            }
            break;
        }
        case kLibraryUnread: {
            const std::string aside = libraryAsidePath(file);
            if (librarySaveAside(manager, store, aside.c_str(), &error) < 0) {
                std::fprintf(stderr, "quorbel: this run's library could not be saved to %s (%s)\n",
                             aside.c_str(), std::strerror(error));
                ++state->saveFailures;
            }
            break;
        }
        case kLibraryReadOnly:
            break;  // said at start
        case kLibraryUnfinished: {
            // What the user added while it was read goes at the file's end.
            const int added = librarySaveNoted(manager, store, file, &error);
            if (added > 0) {
                std::fprintf(stderr,
                             "quorbel: the library was not read to its end; %s keeps its "
                             "content, and the %d track%s added meanwhile %s added at its end\n",
                             file, added, textPlural(added), added == 1 ? "was" : "were");
            } else if (added == 0) {
                std::fprintf(stderr,
                             "quorbel: the library was not read to its end; %s keeps its content\n",
                             file);
            } else {
                std::fprintf(stderr,
                             "quorbel: the library was not read to its end, and the tracks added "
                             "meanwhile could not be added to %s (%s): it keeps its content\n",
                             file, std::strerror(error));
                if (added == kLibrarySaveFailed) ++state->saveFailures;
            }
            break;
        }
    }
}

void removeStaleTemporaries(const FilePlaces& places) {
    const int removed = m3uRemoveStaleTemporaries(places.files[kFileLibrary].c_str()) +
                        settingsRemoveStaleTemporaries(places.files[kFileSettings].c_str()) +
                        resumeRemoveStaleTemporary(places.files[kFileResume].c_str());
    if (removed > 0)
        std::fprintf(stderr, "quorbel: removed %d temporary file(s) of an interrupted save\n",
                     removed);
}

void onQuitSignal(void* user) {
    requestQuit(static_cast<AppState*>(user), 0);
}

// How far start-up got; teardown undoes the stages reached, last first.
enum StartStage {
    kStageState,           // the state exists
    kStageDisplayLibrary,  // the display library is open
    kStageDisplay,         // a panel or the virtual window shows frames
    kStageLibrary,         // settings, image cache, player record and library exist
    kStageRunning,         // pages open, threads started: the main loop may run
};

// The running program stops: nothing plays, no thread or timer is left and
// the library is saved (unless its file is to be kept).
void stopRunning(AppState* state, const LibraryRestore& library) {
    // The browsers' input reaches the message window and the queue: it ends
    // before they do.
    webPanelStop(state);
    killFrameTimer(state);
    if (kHookGetState()) kHookUninstall();
    // A job still running (a quit is pending: it stops at its next check)
    // ends before the library it fills is saved and the player it drives
    // stops.
    backgroundJobsStop(state);
    saveLibrary(state, library);
    playerStopForExit(state);
    inputThreadsStop(state);
    quitSignalsStop(state->threads.quitSignals);
    state->threads.quitSignals = nullptr;
}

// Undoes the stages reached; returns the number of saves that failed.
int teardown(AppState* state, StartStage reached, const LibraryRestore& library) {
    if (reached >= kStageRunning) stopRunning(state, library);
    if (reached >= kStageDisplay) displayStop(state);
    if (state->config != nullptr) {
        // Settings are written back only after a run that applied them.
        if (reached >= kStageRunning) {
            browserPageStoreSettings(state, settingsBrowser(state->config));
            settingsStore(state, state->config);
            const bool keptBefore = !settingsKeptReason(state->config).empty();
            const char* settingsFile = appFilePath(state, kFileSettings);
            switch (settingsSave(state->config, settingsFile, nullptr)) {
                case kSettingsFailed:  // settingsSave said why
                    ++state->saveFailures;
                    break;
                case kSettingsKept:
                    if (!keptBefore)  // made read-only while the program ran
                        std::fprintf(stderr,
                                     "quorbel: %s: %s; settings changed in this run are "
                                     "not saved\n",
                                     settingsFile, settingsKeptReason(state->config).c_str());
                    break;
                case kSettingsSaved:
                    break;
            }
        }
        settingsFree(state->config);
        state->config = nullptr;
    }
    if (reached >= kStageRunning) {
        // No other thread may be inside a page while pages close.
        if (state->renderMutex != nullptr && mutexLock(state->renderMutex))
            state->display.renderHeldAtShutdown = true;
        pagesCloseAll(state);
        // Pages (the metadata worker) use the libvlc instance until they close.
        sleepTimerFree(state->player->sleepTimer);
        state->player->sleepTimer = nullptr;
        playerShutdown(state->player);
    }
    if (reached >= kStageLibrary) {
        uiStop(&state->ui);
        freeLibrary(state);
    }
    if (reached >= kStageRunning) consoleStop(state);
    if (reached >= kStageDisplayLibrary) displayCloseLibrary(state);
    playerSessionFree(state->player);
    state->player = nullptr;
    inputQueueFree(state->threads.queue);
    state->threads.queue = nullptr;
    const int failures = state->saveFailures;
    appStateFree(state);
    return failures;
}
// The desktop's OpenUri: the item goes where the command line's goes, with a
// file system model of its own (the Browser's belongs to the pages), and the
// panel wakes to the media controls, as at a start with that item.
int openFromDesktop(AppState* state, const char* item) {
    char program[] = "quorbel";
    char* argv[] = {program, const_cast<char*>(item), nullptr};
    const int queued = commandLineHandle(state, 2, argv, nullptr);
    if (queued <= 0) return queued;
    if (state->timing.activityArmed.load() == 0) startFrameTimer(state, state->fps);
    markActivity(state);
    blankWake(state);
    showPage(state, kPagePrimaryControl);
    return queued;
}

}  // namespace

int appMain(int argc, char** argv) {
    const CommandOptions options = commandOptionsRead(argc, argv);
    const FilePlaces places = filePlacesFind(filePlacesInputRead());
    switch (options.mode) {
        case kOptionsHelp:
            commandOptionsPrintUsage(stdout, places);
            return 0;
        case kOptionsVersion:
            commandOptionsPrintVersion(stdout);
            return 0;
        case kOptionsBad:
            std::fprintf(stderr,
                         "quorbel: unknown option '%s' (quorbel --help lists the options)\n",
                         options.bad);
            return 2;
        case kOptionsRun:
            break;
    }
    // From here on the item is argv[1] and its choice argv[2].
    argc -= options.item - 1;
    argv += options.item - 1;

    quitSignalsBlock();
    std::setlocale(LC_ALL, "");

    PlatInstanceLock* instance = nullptr;
    int first = instanceLockAcquire(kInstanceName, &instance);
    if (first == 0) return handOffToRunningInstance(argc, argv);
    if (first < 0)
        std::fprintf(stderr, "quorbel: cannot tell whether another instance runs; going on\n");

    // A relative path on the command line means the folder we were started in.
    char startFolder[4096] = "";
    if (getcwd(startFolder, sizeof startFolder) == nullptr) startFolder[0] = '\0';

    // A portable tree's files are named relative to it, and an installed
    // program's relative names (playlist saves, snapshots) belong in its data
    // folder: either becomes the working directory before anything is opened.
    filePlacesEnter(places);
    if (places.layout == kLayoutInstalled && places.skinRoots[1].empty())
        std::fprintf(stderr,
                     "quorbel: no shared skin folder beside %s; skins only from %s/qrbskin/\n",
                     platExecutableFolder().c_str(), places.workFolder.c_str());
    // Saves killed half-way leave their temporary files; only the instance
    // holding the lock may know that none of ours is writing now.
    if (first > 0) removeStaleTemporaries(places);

    AppState* state = appStateNew();
    if (state == nullptr) {
        std::fprintf(stderr, "quorbel: out of memory\n");
        instanceLockRelease(instance);
        return 1;
    }
    state->files = &places;
    for (int i = 0; i < kSkinRootCount; ++i)
        state->ui.skinRoots[i] =
            places.skinRoots[i].empty() ? nullptr : places.skinRoots[i].c_str();
    StartStage reached = kStageState;
    const char* failure = nullptr;
    if (!displayOpenLibrary(state, places.dataFolder.c_str())) {
        failure = "cannot open the display library";
    } else {
        reached = kStageDisplayLibrary;
        threadRaisePriority();
        int webPort = 0;
        // Without a panel and a window, the web panel alone can show the
        // program when this run asks for it.
        if (!displayStart(state) && !(webPanelWanted(state, &webPort) && displayStartHidden(state)))
            failure =
                "no display: no panel answered and the virtual panel window could not be "
                "opened (start it under X, with a panel attached, or with QUORBEL_WEBPANEL=auto "
                "for the web panel)";
    }
    if (failure == nullptr) {
        reached = kStageDisplay;
        state->config = settingsLoad(appFilePath(state, kFileSettings));
        settingsReadSkinName(state, state->config);
        std::srand(static_cast<unsigned>((platTickMs() % 4096) * 0.3000300030003));

        state->library.tagStore = tagStoreNew();
        state->library.playlists = playlistManagerNew();
        if (state->library.tagStore != nullptr)
            tagStoreSetArtFree(state->library.tagStore, freeArtwork);
        playlistManagerSetTagStore(state->library.playlists, state->library.tagStore);
        playlistManagerSetFullNotice(state->library.playlists, onLibraryFull, state);
        state->player = playerSessionNew();
        reached = kStageLibrary;
        if (!uiStart(&state->ui) || state->player == nullptr ||
            state->library.tagStore == nullptr || state->library.playlists == nullptr ||
            (state->library.displayedPlaylist = libraryCreateRoot(state->library.playlists)) < 0)
            failure = "out of memory for the skin or the library";
    }
    if (failure != nullptr) {
        std::fprintf(stderr, "quorbel: %s\n", failure);
        teardown(state, reached, LibraryRestore{0, -1, kLibraryUnfinished, std::string()});
        instanceLockRelease(instance);
        return 1;
    }

    if (!playerStart(state->player))
        std::fprintf(stderr, "quorbel: libvlc could not start; nothing can be played\n");
    state->player->sleepTimer = sleepTimerNew(state, true);
    if (!consoleStart(state))
        std::fprintf(stderr, "quorbel: out of memory for the console; it stays closed\n");

    pagesRegisterAll(state, state->display.mainFrame);
    appInstallHandlers(state);
    state->loop.running.store(1);
    pagesOpenAll(state);
    reached = kStageRunning;
    settingsApply(state, state->config);
    browserPageApplySettings(state, settingsBrowser(state->config));
    webPanelStart(state);
    if (!inputThreadsStart(state))
        std::fprintf(stderr, "quorbel: input threads could not start; touch input is off\n");
    state->threads.quitSignals = quitSignalsWatch(onQuitSignal, state);
    std::printf("quorbel: running on %s\n", panelOpen(state) ? "the panel (G19)"
                                            : state->display.virtualDevice.load() == 1
                                                ? "the virtual panel (DDRAW)"
                                                : "the web panel only");
    std::fflush(stdout);

    sayKeptSettings(state);
    // The panel shows the launcher while the library and the command line's
    // item load on a thread of their own; the media controls follow when
    // there is something to play.
    showPage(state, kPageAccess);
    if (state->sleepMinutes > 0)
        sleepTimerSet(state->player->sleepTimer, state->sleepMinutes, sleepTimerNowMs());
    markActivity(state);
    startFrameTimer(state, state->fps);
    StartupLoadJob* load = startupLoadStart(state, argc, argv, startFolder, restoreLibrary);
    // The first page is drawn at once, also when no frame timer runs.
    eventSet(state->loop.tickEvent);

    MprisService* desktopControl = mprisStart(state, openFromDesktop);
    // The first turn on its own, so that the panel's first picture is known
    // to be out (scripts/startup-cost.sh times it).
    mainLoopTurn(state, 0);
    std::printf("quorbel: first frame drawn\n");
    std::fflush(stdout);
    mainLoopRun(state);
    mprisStop(desktopControl);

    // A quit during the load stops it at its next check; a library read
    // only in part is not written back.
    const LibraryRestore library = startupLoadJoin(load);
    const int saveFailures = teardown(state, reached, library);
    instanceLockRelease(instance);
    return saveFailures > 0 ? kExitSaveFailed : 0;
}
