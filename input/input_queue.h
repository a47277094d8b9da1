// The input queue: pointer events from the window, the panel and the mouse
// hook wait here for the input thread, which hands them to the pages.
#pragma once

#include <cstdint>

#include "core/app_state.h"

constexpr int kInputQueueSlots = 128;

struct InputSlot {
    AppState* state;
    InputEvent event;
    int32_t kind;
    uint32_t stamp;  // 0 = free; otherwise the push order
};

struct InputQueue {
    InputSlot slots[kInputQueueSlots];
    uint32_t counter;   // last stamp handed out
    int32_t highWater;  // slots [0, highWater) may be in use; -1 before the first push
};

/** A zeroed queue, or null. */
InputQueue* inputQueueNew();
void inputQueueFree(InputQueue* queue);

/** Puts the event into the first free slot and wakes the input thread.
 *  The caller holds inputQueueMutex; it is released here. With no free slot
 *  or `running` 0 the event is dropped. */
void _inputPushEvent(AppState* state, const InputEvent& event, int32_t kind);

/** Takes inputQueueMutex and pushes the event (see _inputPushEvent). Safe to
 *  call before the queue exists: the event is then dropped. */
void inputQueuePushLocked(AppState* state, const InputEvent& event, int32_t kind);

/** Moves every queued event into `out` (kInputQueueSlots entries) and frees
 *  their slots. Returns the number of slots copied (some may be free). */
int inputQueueTakeAll(AppState* state, InputSlot* out);

/** Picks the oldest stamped slot among n, clears its stamp and returns it,
 *  or null when none is left. */
InputSlot* inputQueueNextOldest(InputSlot* slots, int n);
