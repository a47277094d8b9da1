// The desktop clipboard, read for pasting into the console: the X11
// CLIPBOARD selection as UTF-8 text, asked of its owner on a connection of
// our own, waiting a short moment for the answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdlib>

#include "platform/platform.h"

namespace {
constexpr int kAnswerWaitMs = 500;
constexpr long kMaxLongs = 64 * 1024;  // 256 KB: far more than a line holds

// Waits for the owner's SelectionNotify to our window. False on timeout.
bool waitForAnswer(Display* display, Window window, XEvent* event) {
    const uint64_t deadline = platMonotonicNs() + uint64_t{kAnswerWaitMs} * 1000000u;
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, event);
            if (event->type == SelectionNotify && event->xselection.requestor == window)
                return true;
        }
        const uint64_t now = platMonotonicNs();
        if (now >= deadline) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>((deadline - now) / 1000000u) + 1);
    }
}
}  // namespace

bool clipboardGetText(std::string* out) {
    out->clear();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return false;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom target = XInternAtom(display, "QUORBEL_PASTE", False);
    bool got = false;
    if (XGetSelectionOwner(display, clipboard) != None) {
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(display, clipboard, utf8, target, window, CurrentTime);
        XFlush(display);
        XEvent event;
        if (waitForAnswer(display, window, &event) && event.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, target, 0, kMaxLongs, True, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                data != nullptr && format == 8 && (type == utf8 || type == XA_STRING)) {
                out->assign(reinterpret_cast<const char*>(data), count);
                got = !out->empty();
            }
            if (data != nullptr) XFree(data);
        }
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
    return got;
}
