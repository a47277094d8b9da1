#include "core/frame_background.h"

#include <cstring>

#include "pages/notices.h"

// The video picture and the audio background are drawn by the media engine;
// until it is there the pages draw on black.
void frameDrawBackground(AppState* state, Frame* frame) {
    (void)state;
    std::memset(frame->pixels, 0, frame->bufferLength);
}

void frameDrawFigures(AppState* state, Frame* frame) {
    // Status notices go over every page until they expire.
    NoticeList* notices = state->statusNotices;
    if (noticePending(notices)) noticeDraw(state, frame, notices, 2, 2);
}
