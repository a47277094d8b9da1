#include "core/main_loop.h"

#include <cstring>

#include "core/actions.h"
#include "core/frame_background.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "platform/platform.h"
#include "ui/controls.h"

namespace {
constexpr int kTickWaitMs = 1500;
constexpr uint32_t kIdleTimerMs = 9999;
}  // namespace

bool lockRender(AppState* state) {
    return mutexLock(state->renderMutex);
}
void unlockRender(AppState* state) {
    mutexUnlock(state->renderMutex);
}

// Takes over the newest decoded picture, under the lock the decoder writes it
// with, so a half-written picture is never shown.
static void takeVideoPicture(AppState* state) {
    PlayerSession* player = state->player;
    if (player == nullptr || !player->mediaReady || !state->running.load()) return;
    if (player->playState <= kPlayStopped || player->playState == kPlayPaused) return;
    if (!eventWait(state->frameReadyEvent, 1) || !state->running.load()) return;
    if (state->decodePixels == nullptr || state->displayPixels == nullptr) return;
    if (!mutexLock(state->videoMutex)) return;
    std::memcpy(state->displayPixels, state->decodePixels, state->videoBytes);
    mutexUnlock(state->videoMutex);
}

static void renderPages(AppState* state, PageId id, Frame* frame) {
    if (id == kPageNone) return;
    for (PageRecord& rec : state->pages) {
        if (rec.inUse && rec.id == id && (rec.renderFlags.load() & kCbCallable) && rec.render)
            rec.render(state, frame, rec.renderData);
    }
}

static bool idleAllowed(AppState* state) {
    if (state->idleDisabled != 0 || state->activityArmed.load() != 1) return false;
    int32_t play =
        state->player != nullptr ? state->player->playState.load() : int32_t{kPlayStopped};
    if (play == kPlayStopped || play == kPlayPaused) return true;
    return state->visual == 0 && state->audioOnly == 1 && currentPage(state) == kPagePrimaryControl;
}

static void checkIdle(AppState* state) {
    if (!idleAllowed(state)) return;
    uint32_t quiet = platTickMs() - static_cast<uint32_t>(state->lastActivity.load());
    if (quiet <= static_cast<uint32_t>(state->idleTimeoutMs)) return;
    if (kHookGetState() || mHookGetState()) return;
    state->activityArmed.store(0);
    showPage(state, kPageClock);
    setOverlay(state, kPageNone);
    // A slow tick keeps the clock going while using next to no CPU.
    startFrameTimerPeriod(state, kIdleTimerMs);
    // Draw the clock now rather than on the first slow tick ten seconds on.
    eventSet(state->tickEvent);
}

int mainLoopTurn(AppState* state, int waitMs) {
    if (!eventWait(state->tickEvent, waitMs)) return 0;
    takeVideoPicture(state);
    uint32_t now = nowMs(state);
    runDueActions(state, now);

    Frame* frame = state->mainFrame;
    if (lockRender(state)) {
        state->frameIntervals[state->frameCounter & 7] =
            static_cast<float>(now) - state->lastFrameTime;
        state->lastFrameTime = static_cast<float>(now);
        frameDrawBackground(state, frame);
        renderPages(state, currentPage(state), frame);
        renderPages(state, currentOverlay(state), frame);
        frameDrawFigures(state, frame);
        state->frameCounter = (state->frameCounter & 8) ? 0 : state->frameCounter + 1;
        unlockRender(state);
    }
    lRefreshAsync(frame, 1);
    if (state->virtualDevice.load() == 1 && (state->frameCounter & 3) != 0)
        lPumpEvents(state->displayHandle);
    checkIdle(state);
    return 1;
}

void mainLoopRun(AppState* state) {
    while (state->running.load()) mainLoopTurn(state, kTickWaitMs);
}

// Is (x, y) on a control of `page` that is enabled and takes drags? Only the
// media control and browser pages have such controls.
static bool onDragControl(AppState* state, PageId page, int x, int y);

int32_t dispatchInput(InputEvent* event, int32_t kind, AppState* state) {
    if (state->activityArmed.load() == 0) startFrameTimer(state, state->fps);
    markActivity(state);

    const int32_t k = kind & 0xFFF;
    if (k == kEventPress) {
        event->gestureId = state->pressCounter.fetch_add(1) + 1;
        if (event->gestureId <= state->lastAcceptedPress) return 0;
        state->lastAcceptedPress = event->gestureId;
    } else {
        event->gestureId = state->pressCounter.load();
        if (event->gestureId != state->lastAcceptedPress) return 0;
    }

    const PageId page = currentPage(state);
    const bool passes = page == kPagePlaylist ||
                        (k != kEventPress && page != kPagePrimaryControl && page != kPageBrowser) ||
                        (k != kEventPress && onDragControl(state, page, event->x, event->y));
    if (!passes) {
        const bool bounce = state->lastDispatchMs + 80.0f > static_cast<float>(event->interval);
        state->lastDispatchMs = 0;
        if (k == kEventDrag || bounce) return -2;
    }

    const uint64_t start = platMonotonicNs();
    int32_t result = 1;
    for (PageId id : {currentOverlay(state), page}) {
        if (id == kPageNone || result <= 0) continue;
        for (PageRecord& rec : state->pages) {
            if (!rec.inUse || rec.id != id || !(rec.inputFlags.load() & kCbCallable) || !rec.input)
                continue;
            result = rec.input(event, k, rec.inputContext);
            if (result <= 0) break;
        }
    }
    state->lastDispatchMs = static_cast<float>(platMonotonicNs() - start) / 1e6f;
    return result;
}

static bool onDragControl(AppState* state, PageId page, int x, int y) {
    return controlsTakeDragAt(controlListOf(state, page), x, y);
}

void waitForFrame(AppState* state, int timeoutMs) {
    uint32_t seen = 0;
    if (lockRender(state)) {
        seen = state->frameCounter;
        unlockRender(state);
    }
    eventSet(state->tickEvent);
    if (timeoutMs == 0) return;
    const uint64_t deadline = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
    for (int round = 0; round < 2; ++round) {
        while (platMonotonicNs() < deadline) {
            uint32_t now = seen;
            if (lockRender(state)) {
                now = state->frameCounter;
                unlockRender(state);
            }
            if (now != seen) {
                seen = now;
                break;
            }
            lSleep(5);
        }
    }
}
