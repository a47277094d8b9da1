#include "core/frame_background.h"

#include <cstring>

#include "core/pages.h"
#include "hook/hook.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/notices.h"

void frameDrawBackground(AppState* state, Frame* frame) {
    if (state->media.drawBackground != nullptr) state->media.drawBackground(state, frame);
}

void frameDrawFigures(AppState* state, Frame* frame) {
    // Status notices go over every page until they expire.
    NoticeList* notices = state->ui.statusNotices;
    if (noticePending(notices)) noticeDraw(&state->ui, frame, notices, 2, 2);
    // The console's line while it takes the keyboard; Tetris takes the keys
    // for itself and shows no line.
    if (state->console.draw != nullptr && kHookGetState() && currentPage(state) != kPageTetris)
        state->console.draw(state, frame);
    // The hooked pointer goes over everything; its tip is 6 px in, 2 px down.
    if (state->cursor.mode.load() != 0) {
        const Frame* cursor = findImage(&state->ui, state->pageImages.cursor);
        if (cursor != nullptr)
            blendImage(cursor, frame, state->cursor.x.load() - 6, state->cursor.y.load() - 2,
                       cursor->width - 1, cursor->height - 1);
    }
}
