// Touch on the Browser page: the buttons take the event first (the thumb
// also takes drags); a press on a row opens it: a folder becomes the
// current one, a file is selected, or unselected when it was.
#include "pages/browser_page.h"
#include "pages/browser_page_internal.h"
#include "playlist/fs_model.h"
#include "ui/controls.h"

int32_t browserPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    BrowserPageData* page = browserPageData(state);
    if (page == nullptr || page->model == nullptr || event == nullptr) return 0;
    const int k = kind & 0xFFF;
    // Each gesture is taken once: a newer press, then its own samples.
    if (!gestureTake(event, k == kEventPress, &page->lastGesture)) return 0;
    if (dispatchToControls(controlListOf(&state->ui, kPageBrowser), &state->ui, event, k) != 0)
        return 0;
    // Only the press opens a row; its release must not open it a second time.
    if (k != kEventPress) return 0;

    brpage::RenderHold hold(state);
    BrowserModel* model = page->model;
    const BrowserListView& v = page->list;
    // Rows drawn before the tree was rebuilt or another folder opened point
    // at what is gone or not shown: none of them is hit.
    if (v.rowsGeneration != model->generation || v.rowsFolder != model->current) return 0;
    for (int i = 0; i < v.rowsShown; ++i) {
        const BrowserRow& row = v.rows[i];
        if (event->x < row.x || event->x > row.right || event->y < row.y || event->y > row.bottom)
            continue;
        if (row.dir != nullptr)
            openEntry(model, row.dir);
        else
            openEntry(model, row.file);
        browserSyncButtons(state, page);
        break;
    }
    return 0;
}
