/*
 * Requests to grab, register or move the pointer go down to the current backend under one lock,
 * and captured input comes back up through the hookDeliver functions, which take no lock. A single
 * HookLayer holds the state both directions share, with atomics for what the delivering side
 * reads. Each hook climbs two steps: installing records its target, then turning it on takes the
 * device. Keys and hotkeys leave as window messages, while mouse input goes to a callback whose
 * answer returns to the backend.
 */
#include <atomic>
#include <mutex>

#include "hook/hook.h"
#include "hook/hook_backend.h"
#include "platform/platform.h"

// The hooks' installed and delivery states over the backend in use. Until
// hookOpen finds a window system the null backend answers: nothing can be
// captured, the pointer is a stand-in.
namespace {

// Registering fails once this many hotkeys are held at the same time; unregistering one frees its
// slot for reuse.
constexpr int kMaxHotkeys = 32;

struct HotkeySlot {
    // Has meaning only while window is non-null; a freed slot keeps its old id, so test window
    // first.
    int id;
    std::atomic<PlatMsgWindow*> window;  // null: free
};

struct HookLayer {
    // Guards the backend choice and every call into it. Deliveries from the
    // backend's thread never hold it, so a callback may call any operation.
    std::recursive_mutex lock;
    // Null until current is first called and again after hookClose; in both cases the next call to
    // current puts the null backend here.
    const HookBackend* backend = nullptr;
    void* backendState = nullptr;

    std::atomic<PlatMsgWindow*> keyWindow{nullptr};
    // Installed says the program wants the keyboard, on says the backend has really taken it. On
    // is set only while installed, and a refused grab clears installed as well.
    std::atomic<int> keyInstalled{0};
    std::atomic<int> keyOn{0};

    std::atomic<PlatMsgWindow*> mouseWindow{nullptr};
    // Handed back unchanged as the callback's first argument.
    std::atomic<void*> mouseState{nullptr};
    std::atomic<MouseHookCallback> mouseCallback{nullptr};
    std::atomic<int> mouseInstalled{0};
    std::atomic<int> mouseOn{0};

    HotkeySlot hotkeys[kMaxHotkeys];
};

// The hotkey slots have no initialiser of their own. Static storage is zeroed first, so every
// window starts null and every slot free.
HookLayer& layer() {
    static HookLayer the;
    return the;
}

// The backend in use; the null one until hookOpen succeeds. Caller holds
// the layer's lock.
const HookBackend* current(HookLayer& h) {
    if (h.backend == nullptr) {
        h.backend = &kHookNullBackend;
        h.backendState = kHookNullBackend.create(nullptr);
    }
    return h.backend;
}

// Caller holds the lock. The exchanges make each grab and hotkey go back once, so a second call
// finds nothing left to release.
void releaseAll(HookLayer& h) {
    const HookBackend* b = current(h);
    if (h.keyOn.exchange(0)) b->keyboardGrab(h.backendState, 0);
    h.keyInstalled.store(0);
    if (h.mouseOn.exchange(0)) b->pointerGrab(h.backendState, 0);
    h.mouseInstalled.store(0);
    for (HotkeySlot& slot : h.hotkeys) {
        if (slot.window.exchange(nullptr) != nullptr) b->hotkeyRemove(h.backendState, slot.id);
    }
}

}  // namespace

int hookOpen(const char** why) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (current(h) != &kHookNullBackend) return 1;
    const char* reason = nullptr;
    // The new backend is created before the old one is touched, so a failed open leaves the null
    // backend working.
    void* opened = kHookX11Backend.create(&reason);
    if (opened == nullptr) {
        if (why != nullptr) *why = reason;
        return 0;
    }
    // Must come before destroy, because releasing still calls the old backend with its state.
    releaseAll(h);
    kHookNullBackend.destroy(h.backendState);
    h.backend = &kHookX11Backend;
    h.backendState = opened;
    return 1;
}

void hookClose() {
    HookLayer& h = layer();
    const HookBackend* closing = nullptr;
    void* closingState = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(h.lock);
        releaseAll(h);
        if (current(h) == &kHookNullBackend) return;
        closing = h.backend;
        closingState = h.backendState;
        // Cleared while the lock is held, so calls arriving during the destroy below get the null
        // backend and not the state being freed.
        h.backend = nullptr;
        h.backendState = nullptr;
    }
    // Outside the lock: the backend's thread may be delivering right now and
    // calling back in, which must not wait for us while we wait for it.
    closing->destroy(closingState);
}

// ---------------------------------------------------------------------------
// Keyboard

int kHookInstall(PlatMsgWindow* window, void* state) {
    (void)state;
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (window == nullptr || current(h) == &kHookNullBackend) return 0;
    // Installing again while installed just redirects the keys to the new window; an active grab
    // is kept.
    h.keyWindow.store(window);
    h.keyInstalled.store(1);
    return 1;
}

void kHookOn() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    // A second call while on is ignored, so the backend sees one grab for each release.
    if (!h.keyInstalled.load() || h.keyOn.load()) return;
    if (current(h)->keyboardGrab(h.backendState, 1)) {
        h.keyOn.store(1);
    } else {
        // The caller gets no result, so a refused grab shows up as kHookGetState returning 0.
        h.keyInstalled.store(0);
    }
}

void kHookOff() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (h.keyOn.exchange(0)) current(h)->keyboardGrab(h.backendState, 0);
}

int kHookGetState() {
    return layer().keyInstalled.load();
}

void kHookUninstall() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    // Takes the same lock again, which works because the mutex is recursive.
    kHookOff();
    h.keyInstalled.store(0);
}

void hookDeliverKey(uint32_t key, const uint16_t* units, int n) {
    HookLayer& h = layer();
    PlatMsgWindow* window = h.keyWindow.load();
    if (!h.keyOn.load() || window == nullptr) return;
    // The key goes before its text: a plain "a" posts kMsgKeyDown with 65, then kMsgChar with 97.
    msgWindowPost(window, kMsgKeyDown, key, 0);
    for (int i = 0; i < n; ++i) msgWindowPost(window, kMsgChar, units[i], 0);
}

// ---------------------------------------------------------------------------
// Mouse

int mHookInstall(PlatMsgWindow* window, void* state) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (current(h) == &kHookNullBackend) return 0;
    // The window is only recorded; captured mouse input goes to the callback.
    h.mouseWindow.store(window);
    h.mouseState.store(state);
    h.mouseInstalled.store(1);
    return 1;
}

// The callback survives uninstalling and a later install. Until one is set, hookDeliverMouse
// returns 0 and input passes through.
void mHookSetCB(PlatMsgWindow* window, MouseHookCallback callback) {
    HookLayer& h = layer();
    h.mouseWindow.store(window);
    h.mouseCallback.store(callback);
}

void mHookOn() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (!h.mouseInstalled.load() || h.mouseOn.load()) return;
    if (current(h)->pointerGrab(h.backendState, 1)) {
        h.mouseOn.store(1);
    } else {
        h.mouseInstalled.store(0);
    }
}

void mHookOff() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (h.mouseOn.exchange(0)) current(h)->pointerGrab(h.backendState, 0);
}

int mHookGetState() {
    return layer().mouseInstalled.load();
}

void mHookUninstall() {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    mHookOff();
    h.mouseInstalled.store(0);
}

int hookDeliverMouse(int message, int x, int y) {
    HookLayer& h = layer();
    MouseHookCallback callback = h.mouseCallback.load();
    if (!h.mouseOn.load() || callback == nullptr) return 0;
    // No lock is held here, so the callback may switch the hook off or move the pointer from
    // inside this call.
    return callback(h.mouseState.load(), message, x, y);
}

// ---------------------------------------------------------------------------
// Hotkeys

int hotkeyRegister(PlatMsgWindow* window, int id, uint32_t modifiers, uint32_t key) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    if (window == nullptr) return 0;
    HotkeySlot* free = nullptr;
    // The scan goes on after a free slot is found, since the same id may sit in a later slot.
    for (HotkeySlot& slot : h.hotkeys) {
        if (slot.window.load() == nullptr) {
            if (free == nullptr) free = &slot;
        } else if (slot.id == id) {
            return 0;
        }
    }
    // The backend is asked before the slot is filled, so a refused combination leaves the slot
    // free.
    if (free == nullptr || !current(h)->hotkeyAdd(h.backendState, id, modifiers, key)) return 0;
    free->id = id;
    // Stored after id because hookDeliverHotkey reads window first, without the lock; a non-null
    // window announces that id is filled in.
    free->window.store(window);
    return 1;
}

void hotkeyUnregister(int id) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    for (HotkeySlot& slot : h.hotkeys) {
        if (slot.window.load() != nullptr && slot.id == id) {
            // Cleared before the backend lets go, so a press delivered in between finds no slot
            // and is dropped.
            slot.window.store(nullptr);
            current(h)->hotkeyRemove(h.backendState, id);
        }
    }
}

void hookDeliverHotkey(int id, uint32_t key, uint32_t modifiers) {
    for (HotkeySlot& slot : layer().hotkeys) {
        PlatMsgWindow* window = slot.window.load();
        if (window != nullptr && slot.id == id) {
            // Key 67 (C) with Ctrl and Alt (2 | 1 = 3) gives lParam 67 * 65536 + 3 = 4390915.
            msgWindowPost(window, kMsgHotkey, static_cast<uintptr_t>(id),
                          static_cast<intptr_t>((key << 16) | modifiers));
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Pointer and screen

int hookPointerGet(int* x, int* y) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    return current(h)->pointerGet(h.backendState, x, y);
}

int hookPointerSet(int x, int y) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    return current(h)->pointerSet(h.backendState, x, y);
}

int hookScreenSize(int* width, int* height) {
    HookLayer& h = layer();
    std::lock_guard<std::recursive_mutex> hold(h.lock);
    return current(h)->screenSize(h.backendState, width, height);
}
