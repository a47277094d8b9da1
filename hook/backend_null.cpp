// The backend without a window system: nothing can be grabbed or
// registered, and the desktop pointer is a stand-in on a 1024 x 768 desktop,
// so that the pointer mapping above it behaves (and can be tested) as on a
// real one.
#include <new>

#include "hook/hook_backend.h"

namespace {

struct NullHook {
    int x = 512, y = 384;
};

void* nullCreate(const char**) {
    return new (std::nothrow) NullHook;
}

void nullDestroy(void* state) {
    delete static_cast<NullHook*>(state);
}

int nullHotkeyAdd(void*, int, uint32_t, uint32_t) {
    return 0;
}

void nullHotkeyRemove(void*, int) {}

int nullGrab(void*, int on) {
    return on ? 0 : 1;
}

int nullPointerGet(void* state, int* x, int* y) {
    const NullHook* hook = static_cast<NullHook*>(state);
    if (hook == nullptr) return 0;
    *x = hook->x;
    *y = hook->y;
    return 1;
}

int nullPointerSet(void* state, int x, int y) {
    NullHook* hook = static_cast<NullHook*>(state);
    if (hook == nullptr) return 0;
    hook->x = x;
    hook->y = y;
    return 1;
}

int nullScreenSize(void*, int* width, int* height) {
    *width = 1024;
    *height = 768;
    return 1;
}

}  // namespace

extern const HookBackend kHookNullBackend = {
    "null",   nullCreate, nullDestroy,    nullHotkeyAdd,  nullHotkeyRemove,
    nullGrab, nullGrab,   nullPointerGet, nullPointerSet, nullScreenSize,
};
