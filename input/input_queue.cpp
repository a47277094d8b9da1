/*
 * Keeps pointer events in a fixed array of slots between the threads that push them and the one
 * that takes them. A stamp marks a slot as used and also records the push order, because a free
 * slot may be filled anywhere in the array. The consumer copies the slots under the lock and then
 * picks events by stamp from its own copy, so delivery does not hold up a push.
 */
#include "input/input_queue.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

InputQueue* inputQueueNew() {
    InputQueue* queue = new (std::nothrow) InputQueue();
    if (queue != nullptr) queue->highWater = -1;
    return queue;
}

void inputQueueFree(InputQueue* queue) {
    delete queue;
}

void _inputPushEvent(AppState* state, const InputEvent& event, int32_t kind) {
    InputQueue* queue = state->threads.queue;
    bool pushed = false;
    if (state->loop.running.load() && queue != nullptr) {
        for (int i = 0; i < kInputQueueSlots; ++i) {
            InputSlot& slot = queue->slots[i];
            if (slot.stamp != 0) continue;
            slot.state = state;
            slot.event = event;
            slot.kind = kind;
            slot.stamp = ++queue->counter;
            // After 4294967295 the counter wraps to 0, which would mark the filled slot as free;
            // it goes on from 1.
            if (queue->counter == 0) slot.stamp = queue->counter = 1;  // 0 means free
            // The mark only rises: filling slot 4 makes it 5, and it stays there after the slots
            // are emptied.
            if (queue->highWater < i + 1) queue->highWater = i + 1;
            pushed = true;
            break;
        }
    }
    mutexUnlock(state->threads.queueMutex);
    // Set after the unlock, so that the woken thread does not run into a lock still held here.
    if (pushed) eventSet(state->threads.queueEvent);
}

void inputQueuePushLocked(AppState* state, const InputEvent& event, int32_t kind) {
    if (state->threads.queueMutex == nullptr || state->threads.queue == nullptr) return;
    if (!mutexLock(state->threads.queueMutex)) return;
    _inputPushEvent(state, event, kind);
}

int inputQueueTakeAll(AppState* state, InputSlot* out) {
    InputQueue* queue = state->threads.queue;
    if (queue == nullptr || !mutexLock(state->threads.queueMutex)) return 0;
    int n = queue->highWater;
    if (n > 0) {
        std::memcpy(out, queue->slots, sizeof(InputSlot) * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) queue->slots[i].stamp = 0;
    }
    mutexUnlock(state->threads.queueMutex);
    return n > 0 ? n : 0;
}

// Stamps 7, 0, 5 give the third slot, then the first, then null.
InputSlot* inputQueueNextOldest(InputSlot* slots, int n) {
    InputSlot* best = nullptr;
    for (int i = 0; i < n; ++i) {
        if (slots[i].stamp == 0) continue;
        if (best == nullptr || slots[i].stamp < best->stamp) best = &slots[i];
    }
    if (best != nullptr) best->stamp = 0;
    return best;
}
