// "WEB": the panel served to web browsers. The server (pixlane/web/) keeps
// its own copy of the panel and its own thread; the presenter only hands it
// the rows that changed. The browsers' touches, soft keys and keys come back
// through the device's callbacks, as the window's and the panel's do.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pixlane/drivers/driver.h"
#include "pixlane/internal.h"
#include "pixlane/web/web_server.h"

namespace {

// Connects a web server to the driver table at the end. Creating a device parses the port name,
// fills a WebDevice and starts the server with that device as the user pointer of its input
// callbacks. Presenting passes rows on to the server, while input travels back through onTouch,
// onSoftKey and onKey to handlers held as integers in atomics, where 0 means none is set. The
// option calls swap or read those handlers and query the server, and destroying stops the server
// before freeing the device.
struct WebDevice {
    WebServer* server = nullptr;
    PixDeviceCallbacks* callbacks = nullptr;
    PixKeyCallbackRecord record{};
    std::atomic<intptr_t> softKeyCallback{0};
    std::atomic<intptr_t> keyCallback{0};
};

// "127.0.0.1:8320", "[::1]:0": the address and the port.
bool splitPortName(const char* name, std::string* address, int* port) {
    const std::string text = name;
    // The last colon separates the port, so the colons inside an IPv6 address stay with the host:
    // "[::1]:0" splits into "[::1]" and "0".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // The brackets must close and hold at least one character, so "[]:80" is refused.
        if (host.back() != ']' || host.size() < 3) return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        // An IPv6 address without brackets is ambiguous: "::1" would split into host ":" and port
        // 1.
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + colon + 1, &end, 10);
    // Text after the digits leaves end short of the terminator, and a number too big for long
    // comes back as LONG_MAX or LONG_MIN, so the range test catches it too. Port 0 passes.
    if (*end != 0 || value < 0 || value > 65535) return false;
    *address = host;
    *port = static_cast<int>(value);
    return true;
}

void onTouch(void* user, int kind, int x, int y) {
    WebDevice* dev = static_cast<WebDevice*>(user);
    // Loaded once, so the handler tested is the one called even if another thread changes it in
    // between.
    const intptr_t cb = dev->callbacks->touch.load();
    if (cb != 0)
        reinterpret_cast<PixTouchCallback>(cb)(reinterpret_cast<void*>(dev->callbacks->user.load()),
                                               kind, x, y);
}

void onSoftKey(void* user, int code) {
    WebDevice* dev = static_cast<WebDevice*>(user);
    const intptr_t cb = dev->softKeyCallback.load();
    if (cb != 0) reinterpret_cast<PixKeyCallback>(cb)(code, &dev->record);
}

void onKey(void* user, int kind, int32_t code) {
    WebDevice* dev = static_cast<WebDevice*>(user);
    const intptr_t cb = dev->keyCallback.load();
    if (cb != 0)
        reinterpret_cast<PixWindowKeyCallback>(cb)(
            reinterpret_cast<void*>(dev->callbacks->user.load()), kind, code);
}

void* webCreate(const PixDeviceSpec* spec) {
    WebServerConfig config;
    if (!splitPortName(spec->portName, &config.bind, &config.port)) {
        pixLog("WEB: \"%s\" is no ADDRESS:PORT to listen on", spec->portName);
        return nullptr;
    }
    WebDevice* dev = new (std::nothrow) WebDevice;
    if (dev == nullptr) return nullptr;
    dev->callbacks = spec->callbacks;
    dev->record.driver = dev;
    config.width = spec->width;
    config.height = spec->height;
    // The callbacks and the record are filled in before this point because the server may use dev
    // as soon as it starts.
    config.input = WebServerInput{onTouch, onSoftKey, onKey, dev};
    dev->server = webServerStart(config);
    if (dev->server == nullptr) {
        delete dev;
        return nullptr;
    }
    return dev;
}

void webPresent(void* state, const Frame* frame, int firstRow, int rowCount) {
    webServerPublish(static_cast<WebDevice*>(state)->server, frame, firstRow, rowCount);
}

void webDestroy(void* state) {
    WebDevice* dev = static_cast<WebDevice*>(state);
    // The server holds dev as its callback pointer, so it has to stop before dev is freed.
    webServerStop(dev->server);
    delete dev;
}

// Returns 1 when the option was taken and 0 for an unknown one or a token the server refuses.
int webSetOption(void* state, int option, intptr_t value) {
    WebDevice* dev = static_cast<WebDevice*>(state);
    switch (option) {
        case kPixOptionKeyCallback:
            dev->softKeyCallback.store(value);
            return 1;
        case kPixOptionWindowKeyCallback:
            dev->keyCallback.store(value);
            return 1;
        case kPixOptionWebToken:
            return webServerSetToken(dev->server, reinterpret_cast<const char*>(value)) ? 1 : 0;
        default:
            return 0;
    }
}

// An unknown option returns 0 and leaves *value untouched.
int webGetOption(void* state, int option, intptr_t* value) {
    WebDevice* dev = static_cast<WebDevice*>(state);
    switch (option) {
        // The address points into the device itself, so it is valid only until webDestroy.
        case kPixOptionKeyRecord:
            *value = reinterpret_cast<intptr_t>(&dev->record);
            return 1;
        case kPixOptionKeyCallback:
            *value = dev->softKeyCallback.load();
            return 1;
        case kPixOptionWebPort:
            *value = webServerPort(dev->server);
            return 1;
        case kPixOptionWebClients:
            *value = webServerClients(dev->server);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// A const at namespace scope is local to its file by default; extern makes the table visible to
// other files.
extern const PixDriver kPixWebDriver = {
    "WEB",   webCreate, nullptr,    webPresent,   nullptr,
    nullptr, nullptr,   webDestroy, webSetOption, webGetOption,
};
