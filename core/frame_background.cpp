#include "core/frame_background.h"

#include <cstring>

#include "media/video_sink.h"
#include "pages/notices.h"

// Under the pages lies the video picture, or for audio the visualisation or
// the skin's background with the playing track.
void frameDrawBackground(AppState* state, Frame* frame) {
    drawVideo(state, frame);
}

void frameDrawFigures(AppState* state, Frame* frame) {
    // Status notices go over every page until they expire.
    NoticeList* notices = state->statusNotices;
    if (noticePending(notices)) noticeDraw(state, frame, notices, 2, 2);
}
