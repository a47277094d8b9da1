#include "input/input_thread.h"

#include <memory>
#include <new>

#include "core/main_loop.h"
#include "input/hotkey_thread.h"
#include "input/input_queue.h"
#include "platform/platform.h"

// Long enough for an X server under load, short enough that a hung one does
// not hold start-up for long.
constexpr int kHotkeysReadyWaitMs = 3000;

static void inputThreadMain(void* arg) {
    AppState* state = static_cast<AppState*>(arg);
    std::unique_ptr<InputSlot[]> copy(new (std::nothrow) InputSlot[kInputQueueSlots]);
    if (!copy) return;
    // No timeout: an idle player must not wake for nothing, and
    // inputThreadsStop sets the event to end the wait.
    while (state->loop.running.load()) {
        if (!eventWait(state->threads.queueEvent, -1)) continue;
        if (!state->loop.running.load()) break;
        int n = inputQueueTakeAll(state, copy.get());
        // Slots were copied in slot order; deliver them in push order.
        for (int i = 0; i < n; ++i) {
            InputSlot* slot = inputQueueNextOldest(copy.get(), n);
            if (slot == nullptr) break;
            if (state->loop.running.load()) dispatchInput(&slot->event, slot->kind, slot->state);
        }
    }
}

int inputThreadsStart(AppState* state) {
    // The queue, its lock and its event exist before either thread runs, so
    // that no producer or the consumer ever sees them half made.
    state->threads.queue = inputQueueNew();
    state->threads.queueMutex = mutexCreate();
    state->threads.queueEvent = eventCreate();
    state->threads.hotkeysReady = eventCreate(true);
    if (state->threads.queue == nullptr || state->threads.queueMutex == nullptr ||
        state->threads.queueEvent == nullptr || state->threads.hotkeysReady == nullptr) {
        inputThreadsStop(state);
        return 0;
    }
    state->threads.hotkey = threadStart(hotkeyThreadMain, state, "qrb-hotkeys");
    state->threads.input = threadStart(inputThreadMain, state, "qrb-input");
    if (state->threads.hotkey == nullptr || state->threads.input == nullptr) {
        inputThreadsStop(state);
        return 0;
    }
    // Start-up goes on once the hotkeys work (or are known not to): a hotkey
    // pressed right after start is not lost, and the hotkey thread's talk
    // with the X server is over before anything else can happen to it.
    eventWait(state->threads.hotkeysReady, kHotkeysReadyWaitMs);
    return 1;
}

void inputThreadsStop(AppState* state) {
    if (state->threads.hotkey != nullptr) {
        // The window exists once the thread got going; wait briefly for it
        // so that the quit message is not lost on a very short run.
        for (int i = 0; i < 200 && state->threads.messageWindow.load() == nullptr &&
                        state->loop.running.load();
             ++i)
            platSleepMs(5);
        PlatMsgWindow* window = state->threads.messageWindow.load();
        if (window != nullptr) msgWindowPostQuit(window);
        threadJoin(state->threads.hotkey);
        state->threads.hotkey = nullptr;
        msgWindowDestroy(state->threads.messageWindow.exchange(nullptr));
    }
    if (state->threads.input != nullptr) {
        eventSet(state->threads.queueEvent);
        threadJoin(state->threads.input);
        state->threads.input = nullptr;
    }
    eventFree(state->threads.queueEvent);
    state->threads.queueEvent = nullptr;
    eventFree(state->threads.hotkeysReady);
    state->threads.hotkeysReady = nullptr;
    mutexFree(state->threads.queueMutex);
    state->threads.queueMutex = nullptr;
}
