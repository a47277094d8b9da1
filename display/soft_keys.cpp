#include <cstdint>

#include "core/actions.h"
#include "core/pages.h"
#include "display/display.h"
#include "input/hotkey_thread.h"
#include "platform/platform.h"

// Soft keys act on what the user sees: with an overlay up, the overlay
// decides, so the page behind counts as none.
int displaySoftKey(int keyCode, PixKeyCallbackRecord* record) {
    if (record == nullptr || record->user == nullptr) return 1;
    AppState* state = static_cast<AppState*>(record->user);
    markActivity(state);
    PageId page = currentPage(state);
    PageId overlay = currentOverlay(state);
    if (overlay != kPageNone) page = kPageNone;
    if (!mutexLock(state->renderMutex)) return 1;

    const bool transport = page == kPageVideo || page == kPagePrimaryControl;
    switch (keyCode) {
        case 256:
            if (transport) scheduleAction(state, kActionPreviousTrack, 0);
            break;
        case 512:
            if (transport) scheduleAction(state, kActionNextTrack, 0);
            break;
        case 4096:
            if (transport) scheduleAction(state, kActionVolumeUp, 0);
            break;
        case 8192:
            if (transport) scheduleAction(state, kActionVolumeDown, 0);
            break;
        case 1024:
            startFrameTimer(state, state->fps);
            markActivity(state);
            hotkeyPostCursorToggle(state);
            break;
        case 2048:
            if (overlay == kPageNone)
                goBack(state);
            else
                setOverlay(state, kPageNone);
            break;
        case 16384:
            resetHistory(state);
            showPage(state, kPageVideo);
            showPage(state, kPageAccess);
            break;
        default:
            break;
    }
    eventSet(state->loop.tickEvent);
    mutexUnlock(state->renderMutex);
    return 1;
}
