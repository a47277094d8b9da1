#include <cstdint>

#include "core/actions.h"
#include "core/blanking.h"
#include "core/page_policy.h"
#include "core/pages.h"
#include "display/display.h"
#include "input/hotkey_thread.h"
#include "pages/browser_page.h"
#include "pages/exit_page.h"
#include "pages/image_viewer_page.h"
#include "pages/launcher_page.h"
#include "pages/meta_page.h"
#include "pages/tetris_page.h"
#include "platform/platform.h"
#include "ui/controls.h"

namespace {
// Presses a control of a page as a touch on it would, without an event.
void pressControl(AppState* state, PageId page, int index) {
    Control* control = controlAt(&state->ui, page, index);
    if (control != nullptr && control->handler != nullptr)
        control->handler(nullptr, control, control->id, kEventPress, state);
}

// The Browser's column: the two lower keys page its list up and down.
bool browserKey(AppState* state, PageId page, int keyCode) {
    if (page != kPageBrowser) return false;
    if (keyCode == 4096) pressControl(state, page, kBrPageUp);
    if (keyCode == 8192) pressControl(state, page, kBrPageDown);
    return keyCode == 4096 || keyCode == 8192;
}
// The stream pages' columns: the left keys step (chapter titles, streams,
// guide events), the right keys step the guide's programmes.
bool streamPageKey(AppState* state, PageId page, int keyCode) {
    struct Cell {
        PageId page;
        int key;
        int control;
    };
    static const Cell kCells[] = {
        {kPageCodecInfo, 256, 0},    {kPageCodecInfo, 512, 1},     {kPageProgramGuide, 256, 2},
        {kPageProgramGuide, 512, 3}, {kPageProgramGuide, 4096, 0}, {kPageProgramGuide, 8192, 1},
        {kPageChapter, 256, 0},      {kPageChapter, 512, 1},
    };
    for (const Cell& cell : kCells) {
        if (cell.page == page && cell.key == keyCode) {
            pressControl(state, page, cell.control);
            return true;
        }
    }
    return false;
}

// The Meta page's column: the left keys step and play, the right keys step
// through the entries shown only.
bool metaKey(AppState* state, PageId page, PageId overlay, int keyCode) {
    if (page != kPageMeta && overlay != kPageMeta) return false;
    static const struct {
        int key;
        int control;
    } kCells[] = {{256, kMetaLeft}, {512, kMetaRight}, {4096, kMetaUp}, {8192, kMetaDown}};
    for (const auto& cell : kCells) {
        if (cell.key != keyCode) continue;
        pressControl(state, kPageMeta, cell.control);
        return true;
    }
    return false;
}

// The image viewer's column: previous, next, rotate, and the last key
// closes it, as Back does.
bool imageKey(AppState* state, PageId page, PageId overlay, int keyCode) {
    if (page != kPageImage && overlay != kPageImage) return false;
    switch (keyCode) {
        case 256:
            pressControl(state, kPageImage, kIvPrevious);
            return true;
        case 512:
            pressControl(state, kPageImage, kIvNext);
            return true;
        case 4096:
            pressControl(state, kPageImage, kIvRotate);
            return true;
        case 8192:
        case 2048:  // Back closes it as its own close does
            imageViewerLeave(state);
            return true;
        default:
            return false;
    }
}
// With only the panel's keys (no touch, no cursor, no console) every page
// is still reached: on the launcher two keys move a marked icon and a third
// opens it; the exit question takes its answer from the same two keys that
// page through a list elsewhere (4096 yes, 8192 no); 2048 goes back from
// every page.
bool launcherKey(AppState* state, PageId page, int keyCode) {
    return page == kPageAccess && launcherPageSoftKey(state, keyCode);
}
bool exitKey(AppState* state, PageId overlay, int keyCode) {
    if (overlay != kPageExit || (keyCode != 4096 && keyCode != 8192)) return false;
    pressControl(state, kPageExit, keyCode == 4096 ? kExitYes : kExitNo);
    return true;
}

// The Tetris column: the keys the game is played with, as if typed.
bool tetrisSoftKey(AppState* state, PageId page, PageId overlay, int keyCode) {
    if (page != kPageTetris && overlay != kPageTetris) return false;
    static const struct {
        int key;
        int32_t character;
    } kCells[] = {{256, 'A'}, {512, 'D'}, {4096, 'W'}, {8192, ' '}};
    for (const auto& cell : kCells) {
        if (cell.key != keyCode) continue;
        tetrisPageCharacter(state, cell.character, true);
        return true;
    }
    return false;
}
}  // namespace

// Soft keys act on what the user sees: with an overlay up, the overlay
// decides, so the page behind counts as none.
int displaySoftKey(int keyCode, PixKeyCallbackRecord* record) {
    if (record == nullptr || record->user == nullptr) return 1;
    AppState* state = static_cast<AppState*>(record->user);
    if (blankWake(state)) return 1;  // the key only lights the panel
    markActivity(state);
    PageId page = currentPage(state);
    PageId overlay = currentOverlay(state);
    if (overlay != kPageNone) page = kPageNone;
    if (!mutexLock(state->renderMutex)) return 1;

    const bool transport = pageHasPolicy(page, kPolicyMediaPage);
    if (launcherKey(state, page, keyCode) || exitKey(state, overlay, keyCode) ||
        browserKey(state, page, keyCode) || metaKey(state, page, overlay, keyCode) ||
        imageKey(state, page, overlay, keyCode) || tetrisSoftKey(state, page, overlay, keyCode) ||
        streamPageKey(state, page, keyCode))
        keyCode = 0;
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
