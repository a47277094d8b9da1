#include "app/lifecycle.h"

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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
#include "core/main_loop.h"
#include "core/pages.h"
#include "core/settings_apply.h"
#include "display/display.h"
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
#include "ui/image_cache.h"

namespace {
const char* const kInstanceName = "QUORBEL_MMCEUPEVENT";
const char* const kSettingsPath = "qrbskin/data/config.cfg";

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

void saveLibrary(AppState* state) {
    if (librarySave(state->library.playlists, state->library.tagStore, kLibraryFileName) < 0)
        std::fprintf(stderr, "quorbel: the library could not be saved; %s keeps its old content\n",
                     kLibraryFileName);
}

void removeStaleTemporaries() {
    const int removed = m3uRemoveStaleTemporaries(kLibraryFileName) +
                        settingsRemoveStaleTemporaries(kSettingsPath) +
                        resumeRemoveStaleTemporary(kResumeRecordPath);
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
// the library is saved (unless it was only partly read).
void stopRunning(AppState* state, bool libraryWhole) {
    killFrameTimer(state);
    if (kHookGetState()) kHookUninstall();
    if (libraryWhole)
        saveLibrary(state);
    else
        std::fprintf(stderr, "quorbel: the library was not read to its end; %s keeps its content\n",
                     kLibraryFileName);
    playerStopForExit(state);
    inputThreadsStop(state);
    quitSignalsStop(state->threads.quitSignals);
    state->threads.quitSignals = nullptr;
}

void teardown(AppState* state, StartStage reached, bool libraryWhole) {
    if (reached >= kStageRunning) stopRunning(state, libraryWhole);
    if (reached >= kStageDisplay) displayStop(state);
    if (state->config != nullptr) {
        // Settings are written back only after a run that applied them.
        if (reached >= kStageRunning) {
            browserPageStoreSettings(state, settingsBrowser(state->config));
            settingsStore(state, state->config);
            settingsWrite(state->config, kSettingsPath);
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
    appStateFree(state);
}
}  // namespace

int appMain(int argc, char** argv) {
    const CommandOptions options = commandOptionsRead(argc, argv);
    switch (options.mode) {
        case kOptionsHelp:
            commandOptionsPrintUsage(stdout, platProgramFolder().c_str());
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

    // The skin and settings are found relative to the program folder, so it
    // becomes the working directory before anything is opened.
    if (!platEnterProgramFolder())
        std::fprintf(stderr, "quorbel: program folder with qrbskin/ not found; using %s\n",
                     "the current folder");
    // Saves killed half-way leave their temporary files; only the instance
    // holding the lock may know that none of ours is writing now.
    if (first > 0) removeStaleTemporaries();

    AppState* state = appStateNew();
    if (state == nullptr) {
        std::fprintf(stderr, "quorbel: out of memory\n");
        instanceLockRelease(instance);
        return 1;
    }
    StartStage reached = kStageState;
    const char* failure = nullptr;
    if (!displayOpenLibrary(state)) {
        failure = "cannot open the display library";
    } else {
        reached = kStageDisplayLibrary;
        threadRaisePriority();
        if (!displayStart(state))
            failure =
                "no display: no panel answered and the virtual panel window could not be "
                "opened (start it under X, or with a panel attached)";
    }
    if (failure == nullptr) {
        reached = kStageDisplay;
        state->config = settingsLoad(kSettingsPath);
        settingsReadSkinName(state, state->config);
        std::srand(static_cast<unsigned>((platTickMs() % 4096) * 0.3000300030003));

        state->library.tagStore = tagStoreNew();
        state->library.playlists = playlistManagerNew();
        if (state->library.tagStore != nullptr)
            tagStoreSetArtFree(state->library.tagStore, freeArtwork);
        state->player = playerSessionNew();
        reached = kStageLibrary;
        if (!uiStart(&state->ui) || state->player == nullptr ||
            state->library.tagStore == nullptr || state->library.playlists == nullptr ||
            (state->library.displayedPlaylist = libraryCreateRoot(state->library.playlists)) < 0)
            failure = "out of memory for the skin or the library";
    }
    if (failure != nullptr) {
        std::fprintf(stderr, "quorbel: %s\n", failure);
        teardown(state, reached, false);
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
    if (!inputThreadsStart(state))
        std::fprintf(stderr, "quorbel: input threads could not start; touch input is off\n");
    state->threads.quitSignals = quitSignalsWatch(onQuitSignal, state);
    std::printf("quorbel: running on %s\n",
                state->display.virtualDevice.load() == 1 && !panelOpen(state)
                    ? "the virtual panel (DDRAW)"
                    : "the panel (G19)");
    std::fflush(stdout);

    // The panel shows the launcher while the library and the command line's
    // item load on a thread of their own; the media controls follow when
    // there is something to play.
    showPage(state, kPageAccess);
    if (state->sleepMinutes > 0)
        sleepTimerSet(state->player->sleepTimer, state->sleepMinutes, sleepTimerNowMs());
    markActivity(state);
    startFrameTimer(state, state->fps);
    StartupLoadJob* load = startupLoadStart(state, argc, argv, startFolder);
    // The first page is drawn at once, also when no frame timer runs.
    eventSet(state->loop.tickEvent);

    MprisService* desktopControl = mprisStart(state);
    // The first turn on its own, so that the panel's first picture is known
    // to be out (scripts/startup-cost.sh times it).
    mainLoopTurn(state, 0);
    std::printf("quorbel: first frame drawn\n");
    std::fflush(stdout);
    mainLoopRun(state);
    mprisStop(desktopControl);

    // A quit during the load stops it at its next check; a library read
    // only in part is not written back.
    const bool libraryWhole = startupLoadJoin(load);
    teardown(state, reached, libraryWhole);
    instanceLockRelease(instance);
    return 0;
}
