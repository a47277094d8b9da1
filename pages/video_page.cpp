/*
 * Creates and frees what playback shares through AppState: the render, media and video mutexes,
 * the tick and frame-ready events, the two video frames and the status notices. They exist only
 * between this page's open and close, so code that uses them depends on the page being open.
 * Rendering adds just the track banners and the failure text, and input brings up the primary
 * control page.
 */
#include "pages/video_page.h"

#include "media/video_sink.h"

#include <cstdlib>

#include "core/pages.h"
#include "core/settings_apply.h"
#include "media/player_session.h"
#include "media/video_sink.h"
#include "pages/media_control_page.h"
#include "platform/platform.h"
#include "ui/notices.h"
#include "ui/swatch.h"

int32_t videoPageOpen(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    settingsSetDefaults(state);
    state->renderMutex = mutexCreate();
    state->mediaMutex = mutexCreate();
    state->ui.statusNotices = noticeListNew(16, 2);
    swatchLoad(&state->ui);

    // Without a session, a freshly reset one supplies the video size and pixel format, so the
    // frames can be created either way.
    PlayerSession defaults{};
    playerSessionReset(&defaults);
    const PlayerSession* player = state->player != nullptr ? state->player : &defaults;
    state->video.decodeFrame = lNewFrame(state->display.handle, player->videoWidth,
                                         player->videoHeight, player->framePixelFormat);
    state->video.displayFrame = lNewFrame(state->display.handle, player->videoWidth,
                                          player->videoHeight, player->framePixelFormat);
    // The pixel pointers refer to the frames' own buffers and are set only when both frames exist.
    // If one is missing, the page still opens.
    if (state->video.decodeFrame != nullptr && state->video.displayFrame != nullptr) {
        state->video.decodePixels = state->video.decodeFrame->pixels;
        state->video.displayPixels = state->video.displayFrame->pixels;
        state->video.bytes = static_cast<uint32_t>(state->video.displayFrame->bufferLength);
    }
    state->loop.tickEvent = eventCreate();
    state->video.frameReadyEvent = eventCreate();
    state->video.mutex = mutexCreate();
    state->audioOnly = 1;
    resetHistory(state);
    return 1;
}

int32_t videoPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    eventFree(state->loop.tickEvent);
    state->loop.tickEvent = nullptr;
    eventFree(state->video.frameReadyEvent);
    state->video.frameReadyEvent = nullptr;
    // The sink is released while the video mutex and the frames still exist, so this call must
    // stay ahead of their deletion.
    videoSinkRelease(state);
    mutexFree(state->video.mutex);
    state->video.mutex = nullptr;
    lDeleteFrame(state->video.decodeFrame);
    lDeleteFrame(state->video.displayFrame);
    state->video.decodeFrame = state->video.displayFrame = nullptr;
    // These pointed into the frames just deleted.
    state->video.decodePixels = state->video.displayPixels = nullptr;
    state->video.bytes = 0;
    noticeListFree(state->ui.statusNotices);
    state->ui.statusNotices = nullptr;
    // Shutdown holds the render lock while pages close; it goes with the
    // page that made it.
    if (state->display.renderHeldAtShutdown) {
        // The unlock has to come before mutexFree below, since a mutex must not be freed while it
        // is held. Clearing the flag records that the lock is no longer held.
        mutexUnlock(state->renderMutex);
        state->display.renderHeldAtShutdown = false;
    }
    mutexFree(state->renderMutex);
    mutexFree(state->mediaMutex);
    state->renderMutex = state->mediaMutex = nullptr;
    // Released with std::free, so whatever sets skinName must allocate it with malloc or a
    // relative such as strdup.
    std::free(state->ui.skinName);
    state->ui.skinName = nullptr;
    return 1;
}

void videoPageRender(AppState* state, Frame* frame, void* data) {
    (void)data;
    // The track banners outlive the media controls' auto-hide; the Meta page
    // shows the same details itself.
    if (currentOverlay(state) == kPageMeta) return;
    NoticeList* banners = mediaControlNotices(state);
    if (noticePending(banners)) noticeDraw(&state->ui, frame, banners, 2, 2);
    // Once the media controls hid again the panel still says what failed.
    mediaControlDrawFailure(state, frame, frame->height / 2 - 8);
}

int32_t videoPageInput(InputEvent* event, int32_t kind, void* context) {
    (void)event;
    (void)kind;
    // Neither the event nor its kind is examined, so any input that reaches this page brings up
    // the controls, not just a press.
    showPage(static_cast<AppState*>(context), kPagePrimaryControl);
    return 1;
}
