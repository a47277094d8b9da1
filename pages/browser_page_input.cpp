// Touch on the Browser page: the buttons take the event first (the thumb
// also takes drags); a press on a row opens it: a folder becomes the
// current one, a file is selected, or unselected when it was.
#include <algorithm>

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
    // A row answers across the whole list, its size column included, and
    // down to the next row: a short name ("/") is as easy to hit as a long.
    const int left = v.x;
    const int right = v.x + v.width - 1;
    for (int i = 0; i < v.rowsShown; ++i) {
        const BrowserRow& row = v.rows[i];
        const int bottom = std::max(row.bottom, row.y + v.rowHeight + v.spacing - 1);
        if (event->x < std::min(left, row.x) || event->x > std::max(right, row.right) ||
            event->y < row.y || event->y > bottom)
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
