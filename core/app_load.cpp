#include "core/app_load.h"

#include "platform/platform.h"
#include "ui/notices.h"

namespace {
// A load this large leaves megabytes of file text and parser state freed
// behind it; those go back to the system.
constexpr int kTrimAfterTracks = 10000;

// Where this thread's loads report their progress, and its running load.
thread_local std::atomic<int32_t>* reportedTracks = nullptr;
thread_local const PlaylistLoad* runningLoad = nullptr;

// The loaders ask this between runs of lines, files and folders: the place
// to note how far they got too.
bool quitPending(void* user) {
    if (reportedTracks != nullptr && runningLoad != nullptr)
        reportedTracks->store(runningLoad->tracksAdded);
    return appQuitPending(static_cast<const AppState*>(user));
}
}  // namespace

void appLoadReportTo(std::atomic<int32_t>* tracks) {
    reportedTracks = tracks;
}

bool appQuitPending(const AppState* state) {
    // Once the quit action ran the main loop is over: what still loads
    // (the start-up load) stops as well.
    return state->actions[kActionQuit].pendingCount.load() > 0 || state->startup.stop.load() != 0;
}

void appLoadBegin(AppState* state, PlaylistLoad* load) {
    playlistLoadInit(load, quitPending, state);
    runningLoad = load;
}

bool appLoadFinish(AppState* state, const PlaylistLoad* load) {
    if (runningLoad == load) runningLoad = nullptr;
    if (reportedTracks != nullptr) reportedTracks->store(load->tracksAdded);
    if (load->tracksAdded >= kTrimAfterTracks) platMemoryTrim();
    char text[256];
    if (!playlistLoadCutText(load, text, sizeof text)) return false;
    postStatus(&state->ui, "%s", text);
    return true;
}
