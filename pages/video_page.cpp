#include "pages/video_page.h"

#include <cstdlib>

#include "core/pages.h"
#include "pages/media_control_page.h"
#include "pages/notices.h"
#include "pages/swatch.h"
#include "platform/platform.h"

int32_t videoPageOpen(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    state->cursorKey = 'A';
    state->consoleKey = 'L';
    state->snapshotKey = 'S';
    state->idleFps = 0.1;
    state->idleTimeoutMs = 120000;
    state->overlayTimeMs = 6000;
    state->renderMutex = mutexCreate();
    state->mediaMutex = mutexCreate();
    state->statusNotices = noticeListNew(16, 2);
    swatchLoad(state);

    const PlayerSession* player = state->player != nullptr ? state->player : &state->session;
    state->decodeFrame = lNewFrame(state->displayHandle, player->videoWidth, player->videoHeight,
                                   player->framePixelFormat);
    state->displayFrame = lNewFrame(state->displayHandle, player->videoWidth, player->videoHeight,
                                    player->framePixelFormat);
    if (state->decodeFrame != nullptr && state->displayFrame != nullptr) {
        state->decodePixels = state->decodeFrame->pixels;
        state->displayPixels = state->displayFrame->pixels;
        state->videoBytes = static_cast<uint32_t>(state->displayFrame->bufferLength);
    }
    state->tickEvent = eventCreate();
    state->frameReadyEvent = eventCreate();
    state->videoMutex = mutexCreate();
    state->audioOnly = 1;
    resetHistory(state);
    return 1;
}

int32_t videoPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    eventFree(state->tickEvent);
    state->tickEvent = nullptr;
    eventFree(state->frameReadyEvent);
    state->frameReadyEvent = nullptr;
    mutexFree(state->videoMutex);
    state->videoMutex = nullptr;
    lDeleteFrame(state->decodeFrame);
    lDeleteFrame(state->displayFrame);
    state->decodeFrame = state->displayFrame = nullptr;
    state->decodePixels = state->displayPixels = nullptr;
    state->videoBytes = 0;
    noticeListFree(state->statusNotices);
    state->statusNotices = nullptr;
    // Shutdown holds the render lock while pages close; it goes with the
    // page that made it.
    if (state->renderHeldAtShutdown) {
        mutexUnlock(state->renderMutex);
        state->renderHeldAtShutdown = false;
    }
    mutexFree(state->renderMutex);
    mutexFree(state->mediaMutex);
    state->renderMutex = state->mediaMutex = nullptr;
    std::free(state->skinName);
    state->skinName = nullptr;
    return 1;
}

void videoPageRender(AppState* state, Frame* frame, void* data) {
    (void)data;
    // The track banners outlive the media controls' auto-hide; the Meta page
    // shows the same details itself.
    if (currentOverlay(state) == kPageMeta) return;
    NoticeList* banners = mediaControlNotices(state);
    if (noticePending(banners)) noticeDraw(state, frame, banners, 2, 2);
}

int32_t videoPageInput(InputEvent* event, int32_t kind, void* context) {
    (void)event;
    (void)kind;
    showPage(static_cast<AppState*>(context), kPagePrimaryControl);
    return 1;
}
