#include "core/page_draw.h"

#include "core/pages.h"
#include "ui/controls.h"

void drawPageControls(AppState* state, Control* from, int count, Frame* frame, HoverRule rule) {
    if (from == nullptr || count <= 0) return;
    const bool hover = controlsCursorShown(&state->ui) &&
                       (rule == kHoverAlways || currentOverlay(state) == kPageNone);
    if (hover)
        drawControls(from, count, frame, state->cursor.x, state->cursor.y);
    else
        drawControlsPlain(from, count, frame);
}
