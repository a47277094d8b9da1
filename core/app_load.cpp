/*
 * Ties a playlist load to the program: appLoadBegin gives it a cancel test that reads the quit
 * action's pending count, and appLoadFinish posts what was cut.
 */
#include "core/app_load.h"

#include "ui/notices.h"

namespace {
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
    char text[256];
    if (!playlistLoadCutText(load, text, sizeof text)) return false;
    postStatus(&state->ui, "%s", text);
    return true;
}
