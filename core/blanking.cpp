/*
 * Holds the panel's lit or dark state in timing.dark, which mainLoopTurn reads to choose between
 * rendering, black frames and no drawing at all.
 */
#include "core/blanking.h"

#include "core/actions.h"
#include "platform/platform.h"

void blankCheck(AppState* state, uint64_t nowMs) {
    InputTiming& timing = state->timing;
    if (timing.blankAfterMs <= 0 || timing.dark.load() != kBlankLit ||
        timing.activityArmed.load() != 0)
        return;
    if (nowMs - timing.idleSinceMs.load() < static_cast<uint64_t>(timing.blankAfterMs)) return;
    const bool device =
        state->display.handle != nullptr && state->display.deviceId != 0 &&
        lSetDisplayOption(state->display.handle, state->display.deviceId, kPixOptionBlank, 1) == 1;
    timing.dark.store(device ? kBlankByDevice : kBlankByFrame);
}

bool blankWake(AppState* state) {
    // The exchange hands the dark value to a single caller, so when two threads wake the panel
    // together just one does the relighting and drops its input.
    const int32_t was = state->timing.dark.exchange(kBlankLit);
    if (was == kBlankLit) return false;
    if (was == kBlankByDevice)
        lSetDisplayOption(state->display.handle, state->display.deviceId, kPixOptionBlank, 0);
    markActivity(state);
    startFrameTimer(state, state->fps);
    if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
    return true;
}
