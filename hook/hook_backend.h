// The hook backends. Every backend fills one HookBackend; hook_state.cpp
// lists them and calls the one in use under its own lock, so a backend sees
// one call at a time from the program. A backend with a thread of its own
// reports what it captured through the hookDeliver... functions, without
// holding its own lock (they may call back into the backend).
#pragma once

#include <cstdint>

struct HookBackend {
    const char* name;
    /** Opens the backend; null when it cannot work here, with *why set. */
    void* (*create)(const char** why);
    /** Ends its thread, releases every grab and frees the state. */
    void (*destroy)(void* state);
    /** 1 when the combination is now ours, 0 when refused. */
    int (*hotkeyAdd)(void* state, int id, uint32_t modifiers, uint32_t key);
    void (*hotkeyRemove)(void* state, int id);
    /** Takes (on) or gives back (off) the whole keyboard; 1 on success. */
    int (*keyboardGrab)(void* state, int on);
    /** Takes or gives back the pointer; 1 on success. */
    int (*pointerGrab)(void* state, int on);
    int (*pointerGet)(void* state, int* x, int* y);
    int (*pointerSet)(void* state, int x, int y);
    int (*screenSize)(void* state, int* width, int* height);
};

extern const HookBackend kHookX11Backend;
extern const HookBackend kHookNullBackend;

/** A key pressed while the keyboard is taken: its virtual-key code and the
 *  UTF-16 units of its text (n may be 0). */
void hookDeliverKey(uint32_t key, const uint16_t* units, int n);
/** A registered hotkey was pressed. */
void hookDeliverHotkey(int id, uint32_t key, uint32_t modifiers);
/** Pointer input while the pointer is taken; the mouse callback's result
 *  (1 withhold, 0 pass), 0 when the hook is off. */
int hookDeliverMouse(int message, int x, int y);
