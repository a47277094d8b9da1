// Drawing a page's controls the same way on every page: with the hover
// shadow under the hooked cursor while it shows, plain otherwise.
#pragma once

#include "core/app_state.h"

struct Control;
struct PictureKey;

enum HoverRule {
    kHoverWithoutOverlay,  // a page under an overlay draws no hover shadow
    kHoverAlways,          // an overlay's own controls, or controls drawn over everything
};

/** Draws `count` controls from `from`: with hover shadows at the cursor when
 *  it is shown (and, for kHoverWithoutOverlay, no overlay is up), else
 *  plain. Main thread, under renderMutex. */
void drawPageControls(AppState* state, Control* from, int count, Frame* frame, HoverRule rule);
/** Adds to `key` what drawPageControls would draw of the same controls. */
void pageControlsKey(AppState* state, const Control* from, int count, HoverRule rule,
                     PictureKey* key);
