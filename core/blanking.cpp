/*
 * Moves the panel between lit and dark through timing.dark: blankCheck stores a dark state once
 * blankMsUntilDue reaches 0, and blankWake exchanges it back to lit before an input is handled.
 * When the device cannot blank itself, the main loop draws black frames instead.
 */
#include "core/blanking.h"

#include "core/actions.h"
#include "platform/platform.h"

int64_t blankMsUntilDue(const AppState* state, uint64_t nowMs) {
    const InputTiming& timing = state->timing;
    if (timing.blankAfterMs <= 0 || timing.dark.load() != kBlankLit ||
        timing.activityArmed.load() != 0)
        return -1;
    // The tick is 32 bits wide: the time in the idle state is taken modulo 2^32.
    const uint32_t idle =
        static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(timing.idleSinceMs.load());
    const uint32_t after = static_cast<uint32_t>(timing.blankAfterMs);
    // With blankAfterMs 60000 and an idle start at tick 4294967196, a now of 900 gives idle 1000
    // and a result of 59000.
    return idle >= after ? 0 : static_cast<int64_t>(after - idle);
}

void blankCheck(AppState* state, uint64_t nowMs) {
    if (blankMsUntilDue(state, nowMs) != 0) return;
    InputTiming& timing = state->timing;
    const bool device =
        state->display.handle != nullptr && state->display.deviceId != 0 &&
        lSetDisplayOption(state->display.handle, state->display.deviceId, kPixOptionBlank, 1) == 1;
    timing.dark.store(device ? kBlankByDevice : kBlankByFrame);
    // The black frame goes out on the next turn: now, not at the next tick.
    if (!device && state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
}

bool blankWake(AppState* state) {
    // The exchange lets only one of several racing inputs see the dark state and undo it.
    const int32_t was = state->timing.dark.exchange(kBlankLit);
    if (was == kBlankLit) return false;
    if (was == kBlankByDevice)
        lSetDisplayOption(state->display.handle, state->display.deviceId, kPixOptionBlank, 0);
    markActivity(state);
    startFrameTimer(state, state->fps);
    if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
    return true;
}
