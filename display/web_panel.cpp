/*
 * Runs the browser panel as one more device of the display library and feeds its input into the
 * program. webPanelStart settles the port with webPanelWanted, loads the token, opens the device
 * and then hands the library the token and the callbacks, with the AppState as their user pointer.
 * Touches and soft keys reach the shared display callbacks, while typed keys pass through onWebKey
 * to the message window. The id kept in display.webDevice ties start to stop, and zero there means
 * nothing is open.
 */
#include "display/web_panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console_state.h"
#include "core/pages.h"
#include "display/display.h"
#include "display/web_token.h"
#include "input/hotkeys.h"
#include "platform/platform.h"

namespace {

void postUnit(PlatMsgWindow* window, uint32_t unit) {
    msgWindowPost(window, kMsgChar, unit, 0);
}

// The browsers' keys go where the hooked keyboard's go: the console while
// it is open (or Tetris while it is the page), through the message window.
void onWebKey(void* user, int kind, int32_t code) {
    AppState* state = static_cast<AppState*>(user);
    if (kind == kPixKeyConsole) {
        consoleToggle(state);
        return;
    }
    PlatMsgWindow* window = state->threads.messageWindow.load();
    if (window == nullptr) return;
    if (!consoleIsOpen(state) && currentPage(state) != kPageTetris) return;
    if (kind == kPixKeyDown) {
        msgWindowPost(window, kMsgKeyDown, static_cast<uintptr_t>(code), 0);
    } else if (code > 0xFFFF) {
        // Beyond 16 bits a character goes out as a UTF-16 surrogate pair, high half first: 0x1F600
        // leaves 0xF600, which gives 0xD83D and 0xDE00.
        const uint32_t c = static_cast<uint32_t>(code) - 0x10000;
        postUnit(window, 0xD800 + (c >> 10));
        postUnit(window, 0xDC00 + (c & 0x3FF));
    } else {
        postUnit(window, static_cast<uint32_t>(code));
    }
}

// How a browser on this machine reaches an address bound to all of them.
std::string addressShown(const std::string& bind) {
    if (bind == "0.0.0.0") return "127.0.0.1";
    if (bind == "::") return "[::1]";
    return bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
}

}  // namespace

std::string webPanelTokenPath(const AppState* state) {
    const std::string settings = appFilePath(state, kFileSettings);
    const size_t slash = settings.rfind('/');
    // The cut keeps the slash: "conf/a.ini" gives "conf/webpanel.token". Without a slash the bare
    // name is used, relative to the working directory.
    return slash == std::string::npos ? kWebTokenName
                                      : settings.substr(0, slash + 1) + kWebTokenName;
}

bool webPanelWanted(const AppState* state, int* port) {
    const char* asked = std::getenv("QUORBEL_WEBPANEL");
    if (asked != nullptr && asked[0] != 0) {
        if (std::strcmp(asked, "auto") == 0) {
            *port = 0;
            // True with port 0 is a valid answer here, so callers must go by the result and not by
            // the port.
            return true;
        }
        char* end = nullptr;
        const long value = std::strtol(asked, &end, 10);
        // "8080" is taken; "80x" stops before its end and "70000" is out of range, so both reach
        // the message and then the setting.
        if (*end == 0 && value > 0 && value <= 65535) {
            *port = static_cast<int>(value);
            return true;
        }
        // An explicit 0 keeps the panel off for this run even when the setting names a port.
        if (*end == 0 && value == 0) return false;
        std::fprintf(stderr, "quorbel: QUORBEL_WEBPANEL=%s is no port; using the setting\n", asked);
    }
    *port = state->display.webPanelPort;
    return *port > 0;
}

int webPanelStart(AppState* state) {
    int port = 0;
    if (state->display.handle == nullptr || !webPanelWanted(state, &port)) return 0;
    std::string token, error;
    const std::string tokenPath = webPanelTokenPath(state);
    // The token comes before the device, so without one no port is opened.
    if (!webTokenLoad(tokenPath.c_str(), &token, &error)) {
        std::fprintf(stderr, "quorbel: the web panel stays off: %s\n", error.c_str());
        return 0;
    }
    const std::string bind = state->display.webBind.empty() ? "127.0.0.1" : state->display.webBind;
    const std::string portName = (bind.find(':') != std::string::npos ? "[" + bind + "]" : bind) +
                                 ":" + std::to_string(port);
    PixLib* lib = state->display.handle;
    const int id =
        lSelectDevice(lib, "WEB", portName.c_str(), 320, 240, kPixFormatArgb, 0, nullptr);
    if (id == 0) {
        std::fprintf(stderr,
                     "quorbel: the web panel could not listen on %s port %d; set general:webbind "
                     "and general:webpanel to an address of this machine and a free port\n",
                     bind.c_str(), port);
        return 0;
    }
    lSetDisplayOption(lib, id, kPixOptionWebToken, reinterpret_cast<intptr_t>(token.c_str()));
    lSetDisplayOption(lib, id, kPixOptionCallbackUser, reinterpret_cast<intptr_t>(state));
    lSetDisplayOption(lib, id, kPixOptionTouchCallback,
                      reinterpret_cast<intptr_t>(&displayWindowTouch));
    lSetDisplayOption(lib, id, kPixOptionWindowKeyCallback, reinterpret_cast<intptr_t>(&onWebKey));
    intptr_t record = 0;
    // The record gets its user before the callback is set, because displaySoftKey drops keys while
    // that is null.
    if (lGetDisplayOption(lib, id, kPixOptionKeyRecord, &record) && record != 0) {
        reinterpret_cast<PixKeyCallbackRecord*>(record)->user = state;
        lSetDisplayOption(lib, id, kPixOptionKeyCallback,
                          reinterpret_cast<intptr_t>(&displaySoftKey));
    }
    // Starts as the asked port in case the query leaves it alone; after "auto" that is 0, and the
    // real number has to come from the library.
    intptr_t listening = port;
    lGetDisplayOption(lib, id, kPixOptionWebPort, &listening);
    state->display.webDevice = id;
    // The user's own terminal is where the address with its token belongs:
    // opened once, the browser keeps the token as a cookie.
    std::printf(
        "quorbel: web panel at http://%s:%d/?token=%s (open it in a browser; the token is "
        "kept in %s)\n",
        addressShown(bind).c_str(), static_cast<int>(listening), token.c_str(), tokenPath.c_str());
    std::fflush(stdout);
    return id;
}

// Unsets the key callbacks while the device id is still valid, then closes the device. Clearing
// the id makes a second call return at once.
void webPanelStop(AppState* state) {
    if (state->display.webDevice == 0 || state->display.handle == nullptr) return;
    lSetDisplayOption(state->display.handle, state->display.webDevice, kPixOptionKeyCallback, 0);
    lSetDisplayOption(state->display.handle, state->display.webDevice, kPixOptionWindowKeyCallback,
                      0);
    lCloseDevice(state->display.handle, state->display.webDevice);
    state->display.webDevice = 0;
}
