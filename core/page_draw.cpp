/*
 * Decides whether a page's controls show hover shadows and passes the same decision to drawing and
 * to the picture key. The two must agree, or frameRender could replay a cached picture whose
 * shadows no longer match the cursor.
 */
#include "core/page_draw.h"

#include "core/pages.h"
#include "ui/controls.h"

namespace {
bool hoverShown(AppState* state, HoverRule rule) {
    return controlsCursorShown(&state->ui) &&
           (rule == kHoverAlways || currentOverlay(state) == kPageNone);
}
}  // namespace

void pageControlsKey(AppState* state, const Control* from, int count, HoverRule rule,
                     PictureKey* key) {
    if (from == nullptr || count <= 0) return;
    controlsPictureKey(from, count, hoverShown(state, rule), state->cursor.x, state->cursor.y, key);
}

void drawPageControls(AppState* state, Control* from, int count, Frame* frame, HoverRule rule) {
    if (from == nullptr || count <= 0) return;
    const bool hover = hoverShown(state, rule);
    if (hover)
        drawControls(from, count, frame, state->cursor.x, state->cursor.y);
    else
        drawControlsPlain(from, count, frame);
}
