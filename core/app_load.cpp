#include "core/app_load.h"

#include "platform/platform.h"
#include "ui/notices.h"

namespace {
// A load this large leaves megabytes of file text and parser state freed
// behind it; those go back to the system.
constexpr int kTrimAfterTracks = 10000;

bool quitPending(void* user) {
    return appQuitPending(static_cast<const AppState*>(user));
}
}  // namespace

bool appQuitPending(const AppState* state) {
    return state->actions[kActionQuit].pendingCount.load() > 0;
}

void appLoadBegin(AppState* state, PlaylistLoad* load) {
    playlistLoadInit(load, quitPending, state);
}

bool appLoadFinish(AppState* state, const PlaylistLoad* load) {
    if (load->tracksAdded >= kTrimAfterTracks) platMemoryTrim();
    char text[256];
    if (!playlistLoadCutText(load, text, sizeof text)) return false;
    postStatus(&state->ui, "%s", text);
    return true;
}
