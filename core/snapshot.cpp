/*
 * Writes a copy of the main frame to a PNG file and reports how it went. snapshotTake settles the
 * name and calls snapshotSave, which clones the frame under the render lock. The slow encoding
 * then works on the clone with the lock released, so drawing waits only for the copy.
 */
#include "core/snapshot.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/main_loop.h"
#include "pixlane/pixlane_draw.h"
#include "ui/notices.h"

namespace {
constexpr int kFreshFrameWaitMs = 1000;
}

int snapshotSave(AppState* state, const char* path) {
    if (state == nullptr || path == nullptr || path[0] == 0) return 0;
    // The result is not looked at: after a timeout the frame is saved as it stands.
    waitForFrame(state, kFreshFrameWaitMs);
    Frame* copy = nullptr;
    if (lockRender(state)) {
        if (state->display.mainFrame != nullptr) copy = lCloneFrame(state->display.mainFrame);
        unlockRender(state);
    }
    if (copy == nullptr) return 0;
    const int saved = lSaveImage(copy, path, kPixImagePng, kPixSaveOpaque, 0);
    lDeleteFrame(copy);
    return saved == 1 ? 1 : 0;
}

int snapshotTake(AppState* state, const char* name) {
    if (name == nullptr || name[0] == 0) name = kSnapshotFileName;
    const int saved = snapshotSave(state, name);
    if (saved) {
        postStatus(&state->ui, "snapshot saved: '%s'", name);
    } else {
        postStatus(&state->ui, "snapshot failed for '%s'", name);
    }
    // A panel nobody can see (a private X server) is looked at through this file.
    std::string where = name;
    char folder[PATH_MAX];
    // Only the printed line gets the full path; if getcwd fails, it shows the name as given.
    if (name[0] != '/' && getcwd(folder, sizeof folder) != nullptr)
        where = std::string(folder) + "/" + name;
    std::printf(saved ? "quorbel: snapshot saved: '%s'\n" : "quorbel: snapshot failed for '%s'\n",
                where.c_str());
    std::fflush(stdout);
    return saved;
}
