#include "core/actions.h"

#include <cstdio>

#include "core/console_state.h"
#include "core/page_policy.h"
#include "core/pages.h"
#include "platform/platform.h"
#include "ui/controls.h"

void scheduleAction(AppState* state, ActionId id, int32_t delayMs) {
    ActionSlot& slot = state->actions[id];
    slot.dueTime.store(static_cast<uint64_t>(nowMs(state)) + static_cast<int64_t>(delayMs));
    slot.pendingCount.fetch_add(1);
    if (delayMs == 0) eventSet(state->video.frameReadyEvent);
    // The main loop may sleep for seconds on the idle clock: a request is
    // carried out now, and one for later at its time (mainLoopTurn waits
    // no longer than the first due action).
    eventSet(state->loop.tickEvent);
}

int64_t actionsMsUntilDue(const AppState* state, uint32_t now) {
    int64_t soonest = -1;
    for (const ActionSlot& slot : state->actions) {
        if (slot.pendingCount.load() <= 0) continue;
        const uint64_t due = slot.dueTime.load();
        const int64_t left = due > now ? static_cast<int64_t>(due - now) : 0;
        if (soonest < 0 || left < soonest) soonest = left;
    }
    return soonest;
}

void armActionOnce(AppState* state, ActionId id, uint64_t due) {
    ActionSlot& slot = state->actions[id];
    slot.dueTime.store(due);
    slot.pendingCount.store(1);
    eventSet(state->loop.tickEvent);
}

void runDueActions(AppState* state, uint32_t now) {
    for (ActionSlot& slot : state->actions) {
        if (!state->loop.running.load()) return;
        if (slot.pendingCount.load() <= 0 || slot.dueTime.load() > now) continue;
        // Counted down before the call, so a handler can arm its own slot again. A count of 3
        // takes three passes.
        slot.pendingCount.fetch_sub(1);
        if (slot.handler != nullptr) slot.handler(state);
    }
}

void startFrameTimer(AppState* state, double rate) {
    killFrameTimer(state);
    // Written as a negation so that NaN is rejected along with zero and negative rates.
    if (!(rate > 0.0)) return;
    double period = 1000.0 / rate;
    // Keeps the cast within 32 bits; a rate of 60 gives 16.67, truncated to 16 ms.
    if (!(period < 4294967296.0)) return;
    startFrameTimerPeriod(state, static_cast<uint32_t>(period));
}

void startFrameTimerPeriod(AppState* state, uint32_t periodMs) {
    killFrameTimer(state);
    // The tick event keeps the period itself: the main loop's wait ends at
    // each tick, with no timer thread to wake first. No tick while the
    // program does not run.
    state->loop.frameTimer.store(
        eventSetPeriod(state->loop.tickEvent, periodMs, &state->loop.running));
}

void killFrameTimer(AppState* state) {
    // The exchange lets only one of two concurrent callers see the id and stop the timer.
    uint32_t id = state->loop.frameTimer.exchange(0);
    if (id != 0) eventSetPeriod(state->loop.tickEvent, 0);
}

void requestQuit(AppState* state, int32_t delayMs) {
    scheduleAction(state, kActionQuit, delayMs);
    eventSet(state->loop.tickEvent);
}

// --- handlers ---------------------------------------------------------------

static void actionOverlayTimeout(AppState* state) {
    if (state->loop.running.load() && pageHasPolicy(currentPage(state), kPolicyAutoHides) &&
        !consoleIsOpen(state)) {
        showPage(state, kPageVideo);
    }
}

static void actionHighlightEnd(AppState* state) {
    controlsHighlightEnd(&state->ui);
}

void actionsInstall(AppState* state) {
    for (ActionSlot& slot : state->actions) {
        slot.pendingCount.store(0);
        slot.dueTime.store(0);
        slot.handler = nullptr;
    }
    state->actions[kActionOverlayTimeout].handler = actionOverlayTimeout;
    state->actions[kActionHighlightEnd].handler = actionHighlightEnd;
}
