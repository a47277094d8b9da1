// "x11": hotkeys as key grabs on the root window, the keyboard hook as a
// keyboard grab, the mouse hook as a pointer grab that puts the pointer back
// after every move it withholds, with relative motion from XInput 2's raw
// events so that the desktop's edges do not stop the panel cursor.
//
// The backend has a connection of its own, used by its event thread and,
// under `lock`, by the program's calls. Errors on it (a grab refused because
// another client holds the key) are caught on this connection alone, never
// through Xlib's process-wide handler, which other X users in the program
// own.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

// After the standard headers: Xlibint.h (for the per-connection error hook)
// defines min and max as macros.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
// clang-format on
#undef min
#undef max

#include "hook/hook.h"
#include "hook/hook_backend.h"
#include "hook/x11_keys.h"

namespace {

struct Hotkey {
    int id;
    KeyCode keycode;
    unsigned int mask;  // X modifier mask
    uint32_t key;       // as registered
    uint32_t modifiers;
};

struct Warp {
    unsigned long serial;  // the request's
    int x, y;
};

struct RawDevice {
    int id;
    bool relative;
};

// What the event thread took from the connection, handed out after the
// lock is released.
struct Captured {
    enum Kind { kKey, kHotkey, kMouse } kind;
    // key: key, units; hotkey: id, key, modifiers; mouse: message and, for
    // a move, how far it went (buttons happen where the pointer is held)
    int a, b, c;
    uint16_t units[2];
};

struct X11Hook {
    std::recursive_mutex lock;  // every use of `dpy` outside the event thread's poll
    Display* dpy = nullptr;
    Window root = 0;
    int xiOpcode = -1;  // -1: no XInput 2, core motion only
    unsigned int numLockMask = 0;
    int wake[2] = {-1, -1};
    std::atomic<bool> quit{false};
    std::atomic<bool> dead{false};  // the X server went away
    std::thread thread;
    int lastError = 0;

    std::vector<Hotkey> hotkeys;
    bool keyboardTaken = false;
    bool pointerTaken = false;
    int heldX = 0, heldY = 0;      // where the withheld pointer stays
    int serverX = 0, serverY = 0;  // where the server's last motion left it
    // Our warps the event stream has not reached yet: motion generated after
    // the server carried one out starts from its target.
    std::deque<Warp> warps;
    double rawX = 0, rawY = 0;  // fractions of raw motion not yet reported
    bool rawMoved = false;      // the next core motion is the raw one's echo
    std::vector<RawDevice> devices;
    std::vector<Captured> captured;
};

// The backend record of a connection rides on the connection's extension
// data under the number of our error hook, which has no user word of its
// own (and must not take Xlib's locks, as the context manager does).
int keepPrivate(XExtData*) {
    return 0;  // the record is the backend's, not Xlib's to free
}

void attachHook(Display* dpy, int number, X11Hook* hook) {
    XExtData* data = static_cast<XExtData*>(calloc(1, sizeof(XExtData)));
    if (data == nullptr) return;
    data->number = number;
    data->free_private = keepPrivate;
    data->private_data = reinterpret_cast<XPointer>(hook);
    XEDataObject object;
    object.display = dpy;
    XAddToExtensionList(XEHeadOfExtensionList(object), data);
}

X11Hook* hookOf(Display* dpy, int number) {
    XEDataObject object;
    object.display = dpy;
    XExtData* data = XFindOnExtensionList(XEHeadOfExtensionList(object), number);
    return data != nullptr ? reinterpret_cast<X11Hook*>(data->private_data) : nullptr;
}

// Remembers the error for the request that is being checked; returning 1
// keeps it from Xlib's process-wide handler (which would end the program).
int trapError(Display* dpy, xError* error, XExtCodes* codes, int* result) {
    X11Hook* hook = hookOf(dpy, codes->extension);
    if (hook != nullptr) hook->lastError = error->errorCode;
    *result = 0;
    return 1;
}

// Without a server there is nothing to take or give back; the program goes
// on (Xlib would otherwise end it).
void lostServer(Display*, void* data) {
    static_cast<X11Hook*>(data)->dead.store(true);
}

// A connection whose server went away cannot be closed: Xlib may still hold
// its lock from the call that found the server gone, and closing waits for
// it for ever. It is kept here, reachable, until the process ends.
void keepLostConnection(Display* dpy) {
    static std::atomic<Display*> lost[4];
    for (std::atomic<Display*>& slot : lost) {
        Display* none = nullptr;
        if (slot.compare_exchange_strong(none, dpy)) return;
    }
}

void wakeThread(X11Hook* hook) {
    const char c = 1;
    if (write(hook->wake[1], &c, 1) < 0) {
        // The pipe is full, so the thread is about to wake anyway.
    }
}

unsigned int maskOf(uint32_t modifiers) {
    unsigned int mask = 0;
    if (modifiers & kHotkeyAlt) mask |= Mod1Mask;
    if (modifiers & kHotkeyCtrl) mask |= ControlMask;
    if (modifiers & kHotkeyShift) mask |= ShiftMask;
    return mask;
}

unsigned int findNumLock(Display* dpy) {
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (map == nullptr) return 0;
    const KeyCode numLock = XKeysymToKeycode(dpy, XK_Num_Lock);
    unsigned int mask = 0;
    for (int m = 0; m < 8 && numLock != 0; ++m) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[m * map->max_keypermod + k] == numLock) mask = 1u << m;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The same combination with every state of the lock keys.
std::vector<unsigned int> lockVariants(const X11Hook* hook, unsigned int mask) {
    std::vector<unsigned int> all = {mask, mask | LockMask};
    if (hook->numLockMask != 0) {
        all.push_back(mask | hook->numLockMask);
        all.push_back(mask | LockMask | hook->numLockMask);
    }
    return all;
}

void selectRawMotion(X11Hook* hook, bool on) {
    if (hook->xiOpcode < 0 || hook->dead.load()) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) XISetMask(bits, XI_RawMotion);
    XIEventMask mask = {XIAllDevices, sizeof bits, bits};
    XISelectEvents(hook->dpy, hook->root, &mask, 1);
}

// Raw values of an absolute device (a tablet, a test's absolute moves) are
// positions, not steps: those come through core motion instead.
bool isRelative(X11Hook* hook, int deviceId) {
    for (const RawDevice& d : hook->devices) {
        if (d.id == deviceId) return d.relative;
    }
    bool relative = false;
    int n = 0;
    if (hook->dead.load()) return false;
    XIDeviceInfo* info = XIQueryDevice(hook->dpy, deviceId, &n);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < info[i].num_classes; ++c) {
            if (info[i].classes[c]->type != XIValuatorClass) continue;
            const XIValuatorClassInfo* v =
                reinterpret_cast<const XIValuatorClassInfo*>(info[i].classes[c]);
            if (v->number == 0) relative = v->mode == XIModeRelative;
        }
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
    hook->devices.push_back({deviceId, relative});
    return relative;
}

void captureMouse(X11Hook* hook, int message, int dx, int dy) {
    hook->captured.push_back({Captured::kMouse, message, dx, dy, {0, 0}});
}

// Moves the pointer; caller holds the lock.
void warpTo(X11Hook* hook, int x, int y) {
    // Every withheld move is followed by motion that retires its warp; the
    // bound only guards against a server that sends none.
    if (hook->warps.size() >= 64) hook->warps.pop_front();
    hook->warps.push_back({NextRequest(hook->dpy), x, y});
    XWarpPointer(hook->dpy, None, hook->root, 0, 0, 0, 0, x, y);
}

void captureRawMotion(X11Hook* hook, XIRawEvent* raw) {
    // The master device repeats its slaves' events; take the slaves' only.
    if (raw->deviceid != raw->sourceid || !isRelative(hook, raw->sourceid)) return;
    const double* value = raw->valuators.values;
    double dx = 0, dy = 0;
    for (int bit = 0; bit < raw->valuators.mask_len * 8 && bit < 2; ++bit) {
        if (!XIMaskIsSet(raw->valuators.mask, bit)) continue;
        (bit == 0 ? dx : dy) = *value++;
    }
    hook->rawX += dx;
    hook->rawY += dy;
    const int stepX = static_cast<int>(std::trunc(hook->rawX));
    const int stepY = static_cast<int>(std::trunc(hook->rawY));
    hook->rawX -= stepX;
    hook->rawY -= stepY;
    hook->rawMoved = true;
    if (stepX != 0 || stepY != 0) captureMouse(hook, kMouseMove, stepX, stepY);
}

// Core motion is taken as steps between positions, so that moves queued
// before the callback has seen (and withheld) the first one are not counted
// twice, and the echo of our own warp counts as no step.
void captureMotion(X11Hook* hook, const XMotionEvent& ev) {
    while (!hook->warps.empty() && ev.serial >= hook->warps.front().serial) {
        hook->serverX = hook->warps.front().x;
        hook->serverY = hook->warps.front().y;
        hook->warps.pop_front();
    }
    const int dx = ev.x_root - hook->serverX;
    const int dy = ev.y_root - hook->serverY;
    hook->serverX = ev.x_root;
    hook->serverY = ev.y_root;
    if (hook->rawMoved) {
        hook->rawMoved = false;  // already reported from the raw event
        return;
    }
    if (dx != 0 || dy != 0) captureMouse(hook, kMouseMove, dx, dy);
}

void captureButton(X11Hook* hook, const XButtonEvent& ev, bool down) {
    int message = 0;
    switch (ev.button) {
        case Button1:
            message = down ? kMouseLeftDown : kMouseLeftUp;
            break;
        case Button2:
            message = down ? kMouseMiddleDown : kMouseMiddleUp;
            break;
        case Button3:
            message = down ? kMouseRightDown : kMouseRightUp;
            break;
        default:
            return;  // the wheel and extra buttons are withheld unreported
    }
    captureMouse(hook, message, 0, 0);
}

void captureKey(X11Hook* hook, XKeyEvent& ev) {
    const unsigned int ignored = LockMask | hook->numLockMask;
    const unsigned int mods = ev.state & (ShiftMask | ControlMask | Mod1Mask) & ~ignored;
    for (const Hotkey& k : hook->hotkeys) {
        if (k.keycode == ev.keycode && k.mask == mods) {
            hook->captured.push_back({Captured::kHotkey,
                                      k.id,
                                      static_cast<int>(k.key),
                                      static_cast<int>(k.modifiers),
                                      {0, 0}});
            return;
        }
    }
    if (!hook->keyboardTaken) return;
    char text[16];
    KeySym keysym = NoSymbol;
    XLookupString(&ev, text, sizeof text, &keysym, nullptr);
    Captured key = {Captured::kKey, static_cast<int>(x11KeyOfKeysym(keysym)), 0, 0, {0, 0}};
    key.b =
        x11KeyText(keysym, (ev.state & ControlMask) != 0, (ev.state & Mod1Mask) != 0, key.units);
    if (key.a != 0 || key.b != 0) hook->captured.push_back(key);
}

// Takes everything the connection has; caller holds the lock.
void takeEvents(X11Hook* hook) {
    while (!hook->dead.load() && XPending(hook->dpy) > 0) {
        XEvent ev;
        XNextEvent(hook->dpy, &ev);
        switch (ev.type) {
            case KeyPress:
                captureKey(hook, ev.xkey);
                break;
            case ButtonPress:
            case ButtonRelease:
                if (hook->pointerTaken) captureButton(hook, ev.xbutton, ev.type == ButtonPress);
                break;
            case MotionNotify:
                if (hook->pointerTaken) captureMotion(hook, ev.xmotion);
                break;
            case GenericEvent:
                if (ev.xcookie.extension == hook->xiOpcode &&
                    XGetEventData(hook->dpy, &ev.xcookie)) {
                    if (ev.xcookie.evtype == XI_RawMotion && hook->pointerTaken)
                        captureRawMotion(hook, static_cast<XIRawEvent*>(ev.xcookie.data));
                    XFreeEventData(hook->dpy, &ev.xcookie);
                }
                break;
            default:
                break;
        }
    }
}

void putPointerBack(X11Hook* hook) {
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load() || !hook->pointerTaken) return;
    warpTo(hook, hook->heldX, hook->heldY);
    XFlush(hook->dpy);
}

// Holds the pointer where it is now.
void notePointer(X11Hook* hook) {
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return;
    Window rootOut, child;
    int x, y, wx, wy;
    unsigned int mask;
    if (XQueryPointer(hook->dpy, hook->root, &rootOut, &child, &x, &y, &wx, &wy, &mask)) {
        hook->heldX = hook->serverX = x;
        hook->heldY = hook->serverY = y;
        hook->warps.clear();
    }
}

// Where the pointer would be: the held position, a move's steps on.
void heldPlus(X11Hook* hook, int dx, int dy, int* x, int* y) {
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    *x = hook->heldX + dx;
    *y = hook->heldY + dy;
}

void deliver(X11Hook* hook, const std::vector<Captured>& all) {
    for (const Captured& c : all) {
        switch (c.kind) {
            case Captured::kKey:
                hookDeliverKey(static_cast<uint32_t>(c.a), c.units, c.b);
                break;
            case Captured::kHotkey:
                hookDeliverHotkey(c.a, static_cast<uint32_t>(c.b), static_cast<uint32_t>(c.c));
                break;
            case Captured::kMouse: {
                int x, y;
                heldPlus(hook, c.b, c.c, &x, &y);
                if (hookDeliverMouse(c.a, x, y) == 1) {
                    if (c.a == kMouseMove) putPointerBack(hook);
                } else if (c.a == kMouseMove) {
                    notePointer(hook);  // let through: it stays where it went
                }
                break;
            }
        }
    }
}

void eventThread(X11Hook* hook) {
    std::vector<Captured> batch;
    const int fd = ConnectionNumber(hook->dpy);
    while (!hook->quit.load() && !hook->dead.load()) {
        {
            std::lock_guard<std::recursive_mutex> hold(hook->lock);
            takeEvents(hook);
            batch.swap(hook->captured);
            hook->captured.clear();
        }
        deliver(hook, batch);
        batch.clear();
        // Without a timeout: the server's events, its going away (a hang-up)
        // and wakeThread, which every other thread's request calls, since a
        // reply may have queued events, end the wait.
        pollfd fds[2] = {{fd, POLLIN, 0}, {hook->wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(hook->wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

// Sends what was asked and waits for the server's answer; the error of the
// requests since the last check, 0 when none. Caller holds the lock.
int checkRequests(X11Hook* hook) {
    XSync(hook->dpy, False);
    const int error = hook->lastError;
    hook->lastError = 0;
    wakeThread(hook);  // XSync may have queued events the thread must see
    return error;
}

// ---------------------------------------------------------------------------
// The table's operations

void* x11Create(const char** why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != 0) {
        *why = "a Wayland session";
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        *why = "no X display";
        return nullptr;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        *why = "no X display";
        return nullptr;
    }
    X11Hook* hook = new (std::nothrow) X11Hook;
    if (hook == nullptr || pipe2(hook->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        delete hook;
        XCloseDisplay(dpy);
        *why = "out of resources";
        return nullptr;
    }
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    hook->dpy = dpy;
    hook->root = DefaultRootWindow(dpy);
    XExtCodes* codes = XAddExtension(dpy);
    if (codes != nullptr) {
        attachHook(dpy, codes->extension, hook);
        XESetError(dpy, codes->extension, trapError);
    }
    XSetIOErrorExitHandler(dpy, lostServer, hook);
    // Each step is taken only while the server is still there: an extension
    // library asked on a lost connection does not return.
    int event = 0, error = 0, major = 2, minor = 2;
    if (XQueryExtension(dpy, "XInputExtension", &hook->xiOpcode, &event, &error) == 0 ||
        hook->dead.load() || XIQueryVersion(dpy, &major, &minor) != Success)
        hook->xiOpcode = -1;
    if (!hook->dead.load()) hook->numLockMask = findNumLock(dpy);
    if (hook->dead.load()) {
        keepLostConnection(dpy);
        close(hook->wake[0]);
        close(hook->wake[1]);
        delete hook;
        *why = "the X server went away";
        return nullptr;
    }
    hook->thread = std::thread(eventThread, hook);
    return hook;
}

int x11KeyboardGrab(void* state, int on);
int x11PointerGrab(void* state, int on);

void x11Destroy(void* state) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    hook->quit.store(true);
    wakeThread(hook);
    hook->thread.join();
    if (!hook->dead.load()) {
        std::lock_guard<std::recursive_mutex> hold(hook->lock);
        for (const Hotkey& k : hook->hotkeys) {
            for (unsigned int mask : lockVariants(hook, k.mask))
                XUngrabKey(hook->dpy, k.keycode, mask, hook->root);
        }
        x11KeyboardGrab(hook, 0);
        x11PointerGrab(hook, 0);
        XCloseDisplay(hook->dpy);
    } else {
        keepLostConnection(hook->dpy);
    }
    close(hook->wake[0]);
    close(hook->wake[1]);
    delete hook;
}

int x11HotkeyAdd(void* state, int id, uint32_t modifiers, uint32_t key) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return 0;
    const unsigned long keysym = x11KeysymOfKey(key);
    const KeyCode keycode = keysym != 0 ? XKeysymToKeycode(hook->dpy, keysym) : 0;
    if (keycode == 0) return 0;
    const unsigned int mask = maskOf(modifiers);
    checkRequests(hook);
    for (unsigned int variant : lockVariants(hook, mask))
        XGrabKey(hook->dpy, keycode, variant, hook->root, False, GrabModeAsync, GrabModeAsync);
    if (checkRequests(hook) != 0) {
        // Another client holds the combination (in some lock state): give
        // back the variants we did get.
        for (unsigned int variant : lockVariants(hook, mask))
            XUngrabKey(hook->dpy, keycode, variant, hook->root);
        checkRequests(hook);
        return 0;
    }
    hook->hotkeys.push_back({id, keycode, mask, key, modifiers});
    return 1;
}

void x11HotkeyRemove(void* state, int id) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    for (size_t i = 0; i < hook->hotkeys.size(); ++i) {
        const Hotkey k = hook->hotkeys[i];
        if (k.id != id) continue;
        hook->hotkeys.erase(hook->hotkeys.begin() + static_cast<long>(i));
        if (hook->dead.load()) return;
        // Another hotkey may share the combination; it keeps the grab.
        for (const Hotkey& other : hook->hotkeys) {
            if (other.keycode == k.keycode && other.mask == k.mask) return;
        }
        for (unsigned int variant : lockVariants(hook, k.mask))
            XUngrabKey(hook->dpy, k.keycode, variant, hook->root);
        checkRequests(hook);
        return;
    }
}

int x11KeyboardGrab(void* state, int on) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return on ? 0 : 1;
    if (!on) {
        if (hook->keyboardTaken) XUngrabKeyboard(hook->dpy, CurrentTime);
        hook->keyboardTaken = false;
        checkRequests(hook);
        return 1;
    }
    if (hook->keyboardTaken) return 1;
    const int result =
        XGrabKeyboard(hook->dpy, hook->root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    hook->keyboardTaken = result == GrabSuccess;
    checkRequests(hook);
    return hook->keyboardTaken ? 1 : 0;
}

int x11PointerGrab(void* state, int on) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return on ? 0 : 1;
    if (!on) {
        if (hook->pointerTaken) {
            selectRawMotion(hook, false);
            XUngrabPointer(hook->dpy, CurrentTime);
        }
        hook->pointerTaken = false;
        checkRequests(hook);
        return 1;
    }
    if (hook->pointerTaken) return 1;
    const unsigned int events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int result = XGrabPointer(hook->dpy, hook->root, False, events, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result != GrabSuccess) {
        checkRequests(hook);
        return 0;
    }
    hook->pointerTaken = true;
    hook->rawX = hook->rawY = 0;
    hook->rawMoved = false;
    notePointer(hook);
    selectRawMotion(hook, true);
    checkRequests(hook);
    return 1;
}

int x11PointerGet(void* state, int* x, int* y) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return 0;
    if (!hook->pointerTaken) {
        notePointer(hook);
        wakeThread(hook);  // the query's reply may have queued events
    }
    *x = hook->heldX;
    *y = hook->heldY;
    return 1;
}

int x11PointerSet(void* state, int x, int y) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return 0;
    hook->heldX = x;
    hook->heldY = y;
    warpTo(hook, x, y);
    checkRequests(hook);
    return 1;
}

int x11ScreenSize(void* state, int* width, int* height) {
    X11Hook* hook = static_cast<X11Hook*>(state);
    std::lock_guard<std::recursive_mutex> hold(hook->lock);
    if (hook->dead.load()) return 0;
    *width = DisplayWidth(hook->dpy, DefaultScreen(hook->dpy));
    *height = DisplayHeight(hook->dpy, DefaultScreen(hook->dpy));
    return 1;
}

}  // namespace

extern const HookBackend kHookX11Backend = {
    "x11",           x11Create,      x11Destroy,    x11HotkeyAdd,  x11HotkeyRemove,
    x11KeyboardGrab, x11PointerGrab, x11PointerGet, x11PointerSet, x11ScreenSize,
};
