#include "core/main_loop.h"

#include <cstring>

#include "core/actions.h"
#include "core/blanking.h"
#include "core/console_state.h"
#include "core/frame_background.h"
#include "core/page_policy.h"
#include "core/pages.h"
#include "core/play_state.h"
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

static void takeVideoPicture(AppState* state) {
    if (state->media.takePicture != nullptr) state->media.takePicture(state);
}

// A missing playState hook counts as stopped. Playback blocks idling unless audioOnly is 1 and
// visual is 0, over a page whose policy allows it.
static bool idleAllowed(AppState* state) {
    if (state->timing.idleDisabled != 0 || state->timing.activityArmed.load() != 1) return false;
    const int32_t play =
        state->media.playState != nullptr ? state->media.playState(state) : int32_t{kPlayStopped};
    if (play == kPlayStopped || play == kPlayPaused) return true;
    return state->visual == 0 && state->audioOnly == 1 &&
           pageHasPolicy(currentPage(state), kPolicyIdleWhilePlaying);
}

static void checkIdle(AppState* state) {
    if (!idleAllowed(state)) return;
    uint32_t quiet = platTickMs() - static_cast<uint32_t>(state->timing.lastActivity.load());
    if (quiet <= static_cast<uint32_t>(state->timing.idleTimeoutMs)) return;
    if (consoleIsOpen(state) || mHookGetState()) return;
    state->timing.activityArmed.store(0);
    state->timing.idleSinceMs.store(platTickMs());
    showPage(state, kPageClock);
    setOverlay(state, kPageNone);
    // A slow tick keeps the clock going while using next to no CPU.
    startFrameTimerPeriod(state, kIdleTimerMs);
    // Draw the clock now rather than on the first slow tick ten seconds on.
    eventSet(state->loop.tickEvent);
}

// Milliseconds until checkIdle would enter the idle state (0: it would
// now), -1 when it would not: activity on the idle clock (a media hotkey, a
// playing track) leaves the slow tick running, and the idle state, with the
// panel's dark time after it, must still come on time.
static int64_t idleMsUntilDue(AppState* state) {
    if (state->timing.dark.load() != kBlankLit || !idleAllowed(state)) return -1;
    if (consoleIsOpen(state) || mHookGetState()) return -1;
    const uint32_t quiet = platTickMs() - static_cast<uint32_t>(state->timing.lastActivity.load());
    const uint32_t timeout = static_cast<uint32_t>(state->timing.idleTimeoutMs);
    return quiet > timeout ? 0 : static_cast<int64_t>(timeout - quiet) + 1;
}

// How long the next wait may last: at most waitMs, and no longer than until
// the first armed action is due, the idle state or the panel's dark time
// comes, so that each happens on time however slow the frame timer ticks
// (the idle clock's 9999 ms). -1 (wait without limit) stays so unless one
// of them comes sooner.
static int turnWaitMs(AppState* state, int waitMs) {
    int64_t wait = waitMs;
    for (const int64_t due : {actionsMsUntilDue(state, nowMs(state)), idleMsUntilDue(state),
                              blankMsUntilDue(state, platTickMs())})
        if (due >= 0 && (wait < 0 || due < wait)) wait = due;
    return static_cast<int>(wait);
}

// A wait that timed out still makes a turn when it ended for one of those.
static bool turnDue(AppState* state) {
    return actionsMsUntilDue(state, nowMs(state)) == 0 || idleMsUntilDue(state) == 0 ||
           blankMsUntilDue(state, platTickMs()) == 0;
}

int mainLoopTurn(AppState* state, int waitMs) {
    if (!eventWait(state->loop.tickEvent, turnWaitMs(state, waitMs)) && !turnDue(state)) return 0;
    takeVideoPicture(state);
    uint32_t now = nowMs(state);
    runDueActions(state, now);

    Frame* frame = state->display.mainFrame;
    const int32_t dark = state->timing.dark.load();
    if (dark == kBlankByDevice) return 1;  // a refresh could light the panel again
    if (dark == kBlankByFrame) {
        frameForgetShown(state);
        lDrawRectangleFilled(frame, 0, 0, frame->width - 1, frame->height - 1, 0xFF000000u);
        lRefreshAsync(frame, 1);
        return 1;
    }
    bool drawn = true;
    if (lockRender(state)) {
        state->loop.frameIntervals[state->loop.frameCounter & 7] =
            static_cast<float>(now) - state->loop.lastFrameTime;
        state->loop.lastFrameTime = static_cast<float>(now);
        drawn = frameRender(state, frame);
        state->loop.frameCounter =
            (state->loop.frameCounter & 8) ? 0 : state->loop.frameCounter + 1;
        unlockRender(state);
    }
    // A turn that left the frame as it was need not even be compared.
    lRefreshAsync(frame, drawn ? 1 : 1 | kPixRefreshUnchanged);
    if (state->display.virtualDevice.load() == 1 && (state->loop.frameCounter & 3) != 0)
        lPumpEvents(state->display.handle);
    checkIdle(state);
    blankCheck(state, platTickMs());
    return 1;
}

void mainLoopRun(AppState* state) {
    while (state->loop.running.load()) mainLoopTurn(state, kTickWaitMs);
}

// Is (x, y) on a control of `page` that is enabled and takes drags?
static bool onDragControl(AppState* state, PageId page, int x, int y);

int32_t dispatchInput(InputEvent* event, int32_t kind, AppState* state) {
    // The touch that lights a dark panel is not a tap: its whole gesture is
    // refused, as the press counter moves on without accepting it.
    if (blankWake(state)) {
        if ((kind & 0xFFF) == kEventPress) state->timing.pressCounter.fetch_add(1);
        return 0;
    }
    if (state->timing.activityArmed.load() == 0) startFrameTimer(state, state->fps);
    markActivity(state);

    const int32_t k = kind & 0xFFF;
    if (k == kEventPress) {
        event->gestureId = state->timing.pressCounter.fetch_add(1) + 1;
        if (event->gestureId <= state->timing.lastAcceptedPress) return 0;
        state->timing.lastAcceptedPress = event->gestureId;
    } else {
        // Drags and releases borrow the id of the latest press. If press 5 was accepted and press
        // 6 only woke the panel, the counter reads 6 against 5 and the rest of that gesture is
        // refused.
        event->gestureId = state->timing.pressCounter.load();
        if (event->gestureId != state->timing.lastAcceptedPress) return 0;
    }

    const PageId page = currentPage(state);
    const uint32_t policy = pagePolicy(page);
    const bool passes = (policy & kPolicyTakesBounces) != 0 ||
                        (k != kEventPress && (policy & kPolicyDragOnControls) == 0) ||
                        (k != kEventPress && onDragControl(state, page, event->x, event->y));
    if (!passes) {
        // After a handler that took 30 ms, an interval below 110 counts as a bounce. The stored
        // time is then cleared, so a test right after this one uses 80 alone. Drags that reach
        // this point are dropped at any interval.
        const bool bounce =
            state->timing.lastDispatchMs + 80.0f > static_cast<float>(event->interval);
        state->timing.lastDispatchMs = 0;
        if (k == kEventDrag || bounce) return -2;
    }

    const uint64_t start = platMonotonicNs();
    int32_t result = 1;
    // Both ids are fixed before a handler runs, so an overlay that switches pages does not
    // redirect the event. A result of 0 or less from the overlay keeps it from the page.
    for (PageId id : {currentOverlay(state), page}) {
        if (id == kPageNone || result <= 0) continue;
        for (PageRecord& rec : state->pages) {
            if (!rec.inUse || rec.id != id || !(rec.inputFlags.load() & kCbCallable) || !rec.input)
                continue;
            result = rec.input(event, k, rec.inputContext);
            if (result <= 0) break;
        }
    }
    state->timing.lastDispatchMs = static_cast<float>(platMonotonicNs() - start) / 1e6f;
    // Without a frame timer (a frame rate of 0 or less) nothing else asks
    // for a frame: each input draws one, so the panel follows the finger.
    if (state->loop.frameTimer.load() == 0) eventSet(state->loop.tickEvent);
    return result;
}

static bool onDragControl(AppState* state, PageId page, int x, int y) {
    return controlsTakeDragAt(controlListOf(&state->ui, page), x, y);
}

void waitForFrame(AppState* state, int timeoutMs) {
    uint32_t seen = 0;
    if (lockRender(state)) {
        seen = state->loop.frameCounter;
        unlockRender(state);
    }
    eventSet(state->loop.tickEvent);
    if (timeoutMs == 0) return;
    const uint64_t deadline = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
    // The first change may come from a turn already under way before the call; the second turn
    // began after it. Called on the main loop's own thread this just sleeps until the deadline,
    // since the turns run there.
    for (int round = 0; round < 2; ++round) {
        while (platMonotonicNs() < deadline) {
            uint32_t now = seen;
            if (lockRender(state)) {
                now = state->loop.frameCounter;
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
