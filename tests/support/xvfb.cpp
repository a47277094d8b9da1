#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

pid_t gServer = -1;
std::string gDisplay;

void stopServer() {
    if (gServer <= 0) return;
    kill(gServer, SIGTERM);
    waitpid(gServer, nullptr, 0);
    gServer = -1;
}

// The Xvfb binary on PATH, resolved before fork so the child only execs.
std::string findXvfb() {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Starts an Xvfb on a display it picks itself; the display name (":N") on
// success, "" when it could not start (*pid is then -1).
std::string spawnServer(pid_t* pid) {
    *pid = -1;
    const std::string binary = findXvfb();
    if (binary.empty()) return "";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    char fdText[16];
    snprintf(fdText, sizeof fdText, "%d", fds[1]);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a crashed test
        fcntl(fds[1], F_SETFD, 0);         // the server writes its display here
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // -noreset: by default the server resets whenever its last client
        // leaves and refuses connections meanwhile, which would fail the
        // next window of the same test process at random.
        execl(binary.c_str(), "Xvfb", "-displayfd", fdText, "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);

    // Xvfb writes the display number and a newline once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 20000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return "";
    }
    *pid = child;
    return ":" + number;
}

void startServer() {
    gDisplay = spawnServer(&gServer);
    if (gServer <= 0) return;
    atexit(stopServer);
    setenv("DISPLAY", gDisplay.c_str(), 1);
}

// libX11 is loaded at run time: the pixlane tests link SDL only.
struct XLib {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XSendEvent) sendEvent = nullptr;
    decltype(&XFlush) flush = nullptr;
};

bool loadXLib(XLib* x) {
    static void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    x->openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(handle, "XOpenDisplay"));
    x->closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(handle, "XCloseDisplay"));
    x->internAtom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(handle, "XInternAtom"));
    x->sendEvent = reinterpret_cast<decltype(&XSendEvent)>(dlsym(handle, "XSendEvent"));
    x->flush = reinterpret_cast<decltype(&XFlush)>(dlsym(handle, "XFlush"));
    return x->openDisplay && x->closeDisplay && x->internAtom && x->sendEvent && x->flush;
}

}  // namespace

const char* testXDisplay() {
    static std::once_flag once;
    std::call_once(once, startServer);
    return gDisplay.empty() ? nullptr : gDisplay.c_str();
}

bool testXServerStart(TestXServer* server) {
    server->display = spawnServer(&server->pid);
    return server->pid > 0;
}

void testXServerStop(TestXServer* server) {
    if (server->pid <= 0) return;
    kill(server->pid, SIGTERM);
    waitpid(server->pid, nullptr, 0);
    server->pid = -1;
}

bool testXCloseWindow(unsigned long window) {
    XLib x;
    if (!testXDisplay() || !loadXLib(&x)) return false;
    Display* display = x.openDisplay(gDisplay.c_str());
    if (!display) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = x.internAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(x.internAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const bool sent = x.sendEvent(display, window, False, NoEventMask, &ev) != 0;
    x.flush(display);
    x.closeDisplay(display);
    return sent;
}

// SDL keeps a per-thread error buffer for threads it did not start, and the
// D-Bus library it loads for input methods keeps caches until exit; neither
// is ours to free. Tests that open the window link this file, so the leak
// checker of the sanitizer build ignores exactly those two libraries.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
