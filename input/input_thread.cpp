#include "input/input_thread.h"

#include <memory>
#include <new>

#include "core/main_loop.h"
#include "input/hotkey_thread.h"
#include "input/input_queue.h"
#include "platform/platform.h"

static void inputThreadMain(void* arg) {
    AppState* state = static_cast<AppState*>(arg);
    std::unique_ptr<InputSlot[]> copy(new (std::nothrow) InputSlot[kInputQueueSlots]);
    if (!copy) return;
    while (state->running.load()) {
        if (!eventWait(state->inputQueueEvent, 300)) continue;
        if (!state->running.load()) break;
        int n = inputQueueTakeAll(state, copy.get());
        // Slots were copied in slot order; deliver them in push order.
        for (int i = 0; i < n; ++i) {
            InputSlot* slot = inputQueueNextOldest(copy.get(), n);
            if (slot == nullptr) break;
            if (state->running.load()) dispatchInput(&slot->event, slot->kind, slot->state);
        }
    }
}

int inputThreadsStart(AppState* state) {
    // The queue, its lock and its event exist before either thread runs, so
    // that no producer or the consumer ever sees them half made.
    state->inputQueue = inputQueueNew();
    state->inputQueueMutex = mutexCreate();
    state->inputQueueEvent = eventCreate();
    if (state->inputQueue == nullptr || state->inputQueueMutex == nullptr ||
        state->inputQueueEvent == nullptr) {
        inputThreadsStop(state);
        return 0;
    }
    state->hotkeyThread = threadStart(hotkeyThreadMain, state, "qrb-hotkeys");
    state->inputThread = threadStart(inputThreadMain, state, "qrb-input");
    if (state->hotkeyThread == nullptr || state->inputThread == nullptr) {
        inputThreadsStop(state);
        return 0;
    }
    return 1;
}

void inputThreadsStop(AppState* state) {
    if (state->hotkeyThread != nullptr) {
        // The window exists once the thread got going; wait briefly for it
        // so that the quit message is not lost on a very short run.
        for (int i = 0; i < 200 && state->messageWindow.load() == nullptr && state->running.load();
             ++i)
            platSleepMs(5);
        PlatMsgWindow* window = state->messageWindow.load();
        if (window != nullptr) msgWindowPostQuit(window);
        threadJoin(state->hotkeyThread);
        state->hotkeyThread = nullptr;
        msgWindowDestroy(state->messageWindow.exchange(nullptr));
    }
    if (state->inputThread != nullptr) {
        eventSet(state->inputQueueEvent);
        threadJoin(state->inputThread);
        state->inputThread = nullptr;
    }
    eventFree(state->inputQueueEvent);
    state->inputQueueEvent = nullptr;
    mutexFree(state->inputQueueMutex);
    state->inputQueueMutex = nullptr;
}
