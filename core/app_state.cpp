#include "core/app_state.h"

#include <cstdlib>
#include <new>

#include "input/input_queue.h"
#include "platform/platform.h"

uint32_t nowMs(const AppState* state) {
    return static_cast<uint32_t>((platMonotonicNs() - state->clockStartNs) / 1000000u);
}

void markActivity(AppState* state) {
    state->lastActivity.store(platTickMs());
    state->activityArmed.store(1);
}

AppState* appStateNew() {
    // Value-initialisation zero-fills every field, atomics included.
    AppState* state = new (std::nothrow) AppState();
    if (state == nullptr) return nullptr;
    state->clockStartNs = platMonotonicNs();
    state->playingPlaylist = -1;
    state->displayedPlaylist = -1;
    state->historyMutex = mutexCreate();
    if (state->historyMutex == nullptr) {
        delete state;
        return nullptr;
    }
    return state;
}

void appStateFree(AppState* state) {
    if (state == nullptr) return;
    std::free(state->skinName);
    inputQueueFree(state->inputQueue);
    mutexFree(state->historyMutex);
    delete state;
}
