// quorbel-trigger [letter]: presses Ctrl+Shift+<letter> on the X desktop, so
// that scripts, launchers and remote controls can fire the player's global
// hotkeys. With no letter it presses Ctrl+Shift+A, the cursor hotkey. Only
// the first character of the first argument counts, in upper case. It always
// ends with exit code 1.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace {

constexpr int kExitCode = 1;
constexpr useconds_t kHoldUs = 50 * 1000;

// The key symbol of a virtual-key code: letters and digits are their own
// upper-case character, other printable ASCII its own symbol.
KeySym keysymOf(int key) {
    if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
    if (key > 0x20 && key < 0x7F) return static_cast<KeySym>(key);
    return NoSymbol;
}

void press(Display* dpy, KeyCode code, bool down) {
    if (code != 0) XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
}

}  // namespace

int main(int argc, char** argv) {
    int key = 'A';
    if (argc >= 2 && argv[1][0] != 0) key = std::toupper(static_cast<unsigned char>(argv[1][0]));

    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "quorbel-trigger: no X display to press Ctrl+Shift+%c on\n", key);
        return kExitCode;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "quorbel-trigger: the X server cannot synthesise key presses\n");
        XCloseDisplay(dpy);
        return kExitCode;
    }
    const KeySym keysym = keysymOf(key);
    const KeyCode code = keysym != NoSymbol ? XKeysymToKeycode(dpy, keysym) : 0;
    if (code == 0) {
        std::fprintf(stderr, "quorbel-trigger: the keyboard has no key for '%c'\n", key);
        XCloseDisplay(dpy);
        return kExitCode;
    }
    const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    press(dpy, ctrl, true);
    press(dpy, shift, true);
    press(dpy, code, true);
    XFlush(dpy);
    usleep(kHoldUs);
    press(dpy, code, false);
    press(dpy, shift, false);
    press(dpy, ctrl, false);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return kExitCode;
}
