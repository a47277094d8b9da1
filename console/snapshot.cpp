// A PNG of the panel, as the console's snapshot command and hotkey take it.
#include "console/console_internal.h"
#include "core/main_loop.h"
#include "pixlane/pixlane.h"

namespace {
constexpr int kFreshFrameWaitMs = 1000;
}  // namespace

bool consoleSnapshot(AppState* state, const std::string& name) {
    if (name.empty() || state->display.mainFrame == nullptr) return false;
    // A fresh frame first, so the picture shows what the last command did.
    waitForFrame(state, kFreshFrameWaitMs);
    Frame* copy = nullptr;
    if (lockRender(state)) {
        copy = lCloneFrame(state->display.mainFrame);
        unlockRender(state);
    }
    if (copy == nullptr) return false;
    const bool saved = lSaveImage(copy, name.c_str(), kPixImagePng, kPixSaveOpaque, 0) == 1;
    lDeleteFrame(copy);
    return saved;
}
