// A second X client for the hook tests: it presses keys and moves the mouse
// through XTest, holds grabs of its own, and asks where the pointer is.
#pragma once

#include <X11/Xlib.h>

#include <string>

struct X11Client {
    Display* dpy = nullptr;
    int lastError = 0;

    /** Connects to `display`; false when that fails. */
    bool open(const char* display);
    void close();

    /** Presses (and releases, in reverse order) the keys named by their X
     *  key symbol names, e.g. {"Control_L", "Shift_L", "a"}. */
    void chord(std::initializer_list<const char*> keys);
    void moveBy(int dx, int dy);
    void moveTo(int x, int y);
    void click(int button, bool down);
    void pointer(int* x, int* y);
    /** Grabs modifiers + key on the root window; returns the X error (0 = ours). */
    int grabKey(const char* key, unsigned int modifiers);
    /** True when this client could take the pointer (it is given back at once). */
    bool pointerIsFree();
    /** Waits up to timeoutMs for a key press reported to this client (by
     *  one of its grabs); returns its key symbol name (lower case for
     *  letters) and sets *modifiers, or "" on timeout. */
    std::string nextKeyPress(unsigned int* modifiers, int timeoutMs);
    bool keyboardIsFree();
    /** The screen position of the top-left of the first top-level window
     *  named `name`; false when there is none. */
    bool windowOrigin(const char* name, int* x, int* y);
};
