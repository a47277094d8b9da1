#include "core/frame_background.h"

#include <cstring>

#include "ui/notices.h"

void frameDrawBackground(AppState* state, Frame* frame) {
    if (state->media.drawBackground != nullptr) state->media.drawBackground(state, frame);
}

void frameDrawFigures(AppState* state, Frame* frame) {
    // Status notices go over every page until they expire.
    NoticeList* notices = state->ui.statusNotices;
    if (noticePending(notices)) noticeDraw(&state->ui, frame, notices, 2, 2);
}
