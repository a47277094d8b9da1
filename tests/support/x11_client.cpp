/*
 * Drives an X display from a test over one connection, which open() makes and the other methods
 * need. Fake input goes through XTest, and each such method ends in XSync so that the server has
 * processed the request before it returns. Keys grabbed here come back through the event queue,
 * where nextKeyPress picks them up. Errors of a grab are caught by a temporary handler, which is
 * global to the process.
 */
#include "support/x11_client.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <vector>

namespace {
X11Client* gTrapping = nullptr;
// Xlib's default handler would end the process on a protocol error; this one records the code and
// lets the test go on.
int trap(Display*, XErrorEvent* e) {
    if (gTrapping != nullptr) gTrapping->lastError = e->error_code;
    return 0;
}
}  // namespace

bool X11Client::open(const char* display) {
    dpy = XOpenDisplay(display);
    if (dpy == nullptr) return false;
    // Without a window manager nobody gives the focus back when a window
    // that had it closes (an earlier test's player), and with no focus the
    // server drops every key press, grabbed or not.
    XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    return true;
}

void X11Client::close() {
    if (dpy != nullptr) XCloseDisplay(dpy);
    dpy = nullptr;
}

void X11Client::chord(std::initializer_list<const char*> keys) {
    std::vector<KeyCode> codes;
    for (const char* k : keys) codes.push_back(XKeysymToKeycode(dpy, XStringToKeysym(k)));
    // The keys all go down in the given order before the first comes up, so modifiers listed first
    // are held when the last key is pressed.
    for (KeyCode c : codes) XTestFakeKeyEvent(dpy, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    XSync(dpy, False);
}

void X11Client::moveBy(int dx, int dy) {
    XTestFakeRelativeMotionEvent(dpy, dx, dy, CurrentTime);
    XSync(dpy, False);
}

void X11Client::moveTo(int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
}

void X11Client::click(int button, bool down) {
    XTestFakeButtonEvent(dpy, static_cast<unsigned int>(button), down ? True : False, CurrentTime);
    XSync(dpy, False);
}

void X11Client::pointer(int* x, int* y) {
    Window root, child;
    int wx, wy;
    unsigned int mask;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, x, y, &wx, &wy, &mask);
}

int X11Client::grabKey(const char* key, unsigned int modifiers) {
    lastError = 0;
    gTrapping = this;
    XErrorHandler old = XSetErrorHandler(trap);
    XGrabKey(dpy, XKeysymToKeycode(dpy, XStringToKeysym(key)), modifiers, DefaultRootWindow(dpy),
             False, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request; this round trip brings back an error such as BadAccess while
    // the trap is still installed.
    XSync(dpy, False);
    XSetErrorHandler(old);
    gTrapping = nullptr;
    return lastError;
}

bool X11Client::pointerIsFree() {
    const int r = XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync, GrabModeAsync,
                               None, None, CurrentTime);
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
    return r == GrabSuccess;
}

bool X11Client::keyboardIsFree() {
    const int r = XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync,
                                CurrentTime);
    XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    return r == GrabSuccess;
}

std::string X11Client::nextKeyPress(unsigned int* modifiers, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        // Xlib may already have read events into its own queue, and those would not make the
        // socket readable, so the queue is drained before poll.
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != KeyPress) continue;
            *modifiers = ev.xkey.state;
            // Index 0 ignores Shift, so Shift+a is named "a"; the held modifiers are reported
            // through the state instead.
            const char* name = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
            return name != nullptr ? name : "?";
        }
        pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return "";
}

bool X11Client::windowOrigin(const char* name, int* x, int* y) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, root, &root, &parent, &children, &count) == 0) return false;
    bool found = false;
    // Looks at the root's direct children only, so a window nested inside another is not found.
    for (unsigned int i = 0; i < count && !found; ++i) {
        // The name's raw bytes: toolkits store it as UTF-8, which
        // XFetchName does not return.
        XTextProperty title{};
        if (XGetWMName(dpy, children[i], &title) != 0 && title.value != nullptr) {
            Window child = 0;
            // The window's (0, 0) corner is translated to root coordinates only after the name
            // matches byte for byte.
            found = std::string(reinterpret_cast<char*>(title.value), title.nitems) == name &&
                    XTranslateCoordinates(dpy, children[i], root, 0, 0, x, y, &child) != 0;
            XFree(title.value);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}
