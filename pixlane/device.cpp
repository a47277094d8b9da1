// Devices: opening drivers by name, handing frames to them, their options.
//
// Every device has a presenter thread and a "newest frame" slot made of four
// buffers. The caller of lRefreshAsync drops a frame equal to the one it
// handed over last (kept in a copy of its own), so an idle page never wakes
// the presenter; otherwise it copies the frame into its own back buffer
// without any lock, then swaps it into the middle place marked fresh;
// the presenter swaps a fresh middle buffer with its spare one, compares it
// with the one it showed last and hands the driver only the rows that
// changed (nothing at all when none did). Neither side ever waits for the
// other: a slow panel only misses the frames that were replaced while it was
// busy.
//
// Between frames the presenter sleeps: in the driver's own `wait` when it has
// events to serve (the window's mouse and close button), else on `wake`.
//
// The caller side (`back`) is guarded by PixLib::devicesLock, so several
// threads may call lRefreshAsync. `wakeLock` only serves the presenter's
// sleep; lock order: devicesLock, then wakeLock.
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <new>

#include "pixlane/drivers/driver.h"
#include "pixlane/internal.h"

namespace {
// The low bit of PixDevice::middle: the frame there has not been shown yet.
constexpr uintptr_t kFresh = 1;
Frame* slotFrame(uintptr_t word) {
    return reinterpret_cast<Frame*>(word & ~kFresh);
}
}  // namespace

struct PixDevice {
    PixLib* lib = nullptr;
    int id = 0;
    const PixDriver* driver = nullptr;
    void* state = nullptr;
    PixDeviceCallbacks callbacks;
    pthread_t presenter{};

    Frame* back = nullptr;              // the caller's, under devicesLock
    Frame* handed = nullptr;            // the caller's: a copy of the last frame handed over
    bool handedCurrent = false;         // `handed` holds the frame handed over last
    const Frame* handedFrom = nullptr;  // the frame that copy was taken of
    std::atomic<uintptr_t> middle{0};   // Frame* | kFresh
    Frame* front = nullptr;             // the presenter's: shown last
    Frame* spare = nullptr;             // the presenter's: free for the next swap

    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<bool> sleeping{false};  // the presenter waits on `wake`
    std::atomic<bool> stopping{false};
    bool started = false;  // start handshake, under wakeLock
    int startResult = 0;

    std::atomic<intptr_t> framesShown{0};
};

namespace {

bool freshFrameWaiting(const PixDevice* dev) {
    return dev->middle.load() & kFresh;
}

bool rowsEqual(const Frame* a, const Frame* b, int y) {
    return memcmp(frameRow(a, y), frameRow(b, y), static_cast<size_t>(a->width) * 4) == 0;
}

// The band of rows in which `next` differs from `shown`: all of them when
// the size or format changed or nothing was shown yet, none when equal.
void changedRows(const Frame* shown, const Frame* next, int* first, int* count) {
    *first = 0;
    *count = next->height;
    if (!shown || shown->width != next->width || shown->height != next->height ||
        shown->format != next->format)
        return;
    int top = 0;
    while (top < next->height && rowsEqual(shown, next, top)) ++top;
    int bottom = next->height;
    while (bottom > top && rowsEqual(shown, next, bottom - 1)) --bottom;
    *first = top;
    *count = bottom - top;
}

// Sleeps until a frame is fresh, the device stops or (with the driver's own
// wait) one of its events was handled.
void presenterSleep(PixDevice* dev) {
    const PixDriver* drv = dev->driver;
    // `sleeping` is set before the fresh mark is checked, and the caller sets
    // the mark before it reads `sleeping`, so one of the two always sees the
    // other and no frame waits unseen.
    dev->sleeping.store(true);
    if (drv->wait) {
        // The driver's wake is latched: a wake between this check and the
        // wait ends the wait at once.
        if (!freshFrameWaiting(dev) && !dev->stopping.load()) drv->wait(dev->state);
    } else {
        std::unique_lock<std::mutex> hold(dev->wakeLock);
        dev->wake.wait(hold, [dev] { return freshFrameWaiting(dev) || dev->stopping.load(); });
    }
    dev->sleeping.store(false);
}

void wakePresenter(PixDevice* dev) {
    if (dev->driver->wait) {
        dev->driver->wake(dev->state);
        return;
    }
    // Taking the lock orders the wake-up after the presenter's check.
    { std::lock_guard<std::mutex> hold(dev->wakeLock); }
    dev->wake.notify_one();
}

// Takes the fresh frame and presents what changed in it.
void presentFresh(PixDevice* dev) {
    Frame* next = slotFrame(dev->middle.exchange(reinterpret_cast<uintptr_t>(dev->spare)));
    int first = 0;
    int count = 0;
    changedRows(dev->front, next, &first, &count);
    if (count == 0) {
        // The same picture again: the panel already shows it.
        dev->spare = next;
        return;
    }
    dev->driver->present(dev->state, next, first, count);
    dev->spare = dev->front;
    dev->front = next;
    dev->framesShown.fetch_add(1, std::memory_order_relaxed);
}

void* presenterMain(void* arg) {
    PixDevice* dev = static_cast<PixDevice*>(arg);
    const PixDriver* drv = dev->driver;
    const int ok = drv->start ? drv->start(dev->state) : 1;
    {
        std::lock_guard<std::mutex> hold(dev->wakeLock);
        dev->started = true;
        dev->startResult = ok;
    }
    dev->wake.notify_all();
    if (!ok) return nullptr;

    while (!dev->stopping.load()) {
        if (freshFrameWaiting(dev)) {
            presentFresh(dev);
        } else {
            presenterSleep(dev);
        }
    }
    if (drv->stop) drv->stop(dev->state);
    return nullptr;
}

void freeDevice(PixDevice* dev) {
    lDeleteFrame(dev->back);
    lDeleteFrame(slotFrame(dev->middle.load()));
    lDeleteFrame(dev->front);
    lDeleteFrame(dev->spare);
    lDeleteFrame(dev->handed);
    delete dev;
}

// Stops the presenter, lets the driver free its state and frees the device.
// The device is no longer in the library's list.
void shutDevice(PixDevice* dev) {
    dev->stopping.store(true);
    wakePresenter(dev);
    pthread_join(dev->presenter, nullptr);
    dev->driver->destroy(dev->state);
    freeDevice(dev);
}

// Under devicesLock.
PixDevice* findDevice(PixLib* lib, int id) {
    for (PixDevice* d : lib->devices) {
        if (d->id == id) return d;
    }
    return nullptr;
}

bool sameSize(const Frame* a, const Frame* b) {
    return a && b && a->width == b->width && a->height == b->height;
}

// Makes `to` (re-made when its size differs) a copy of `from`; false when
// memory is short.
bool copyFrame(Frame*& to, const Frame* from) {
    if (!sameSize(to, from)) {
        // Only on the first frame and when the frame size changes.
        lDeleteFrame(to);
        to = lNewFrame(nullptr, from->width, from->height, from->format);
        if (!to) return false;
    }
    to->format = from->format;
    const size_t rowBytes = static_cast<size_t>(from->width) * 4;
    if (from->pitch == to->pitch) {
        memcpy(to->pixels, from->pixels, rowBytes * from->height);
    } else {
        for (int y = 0; y < from->height; ++y) memcpy(frameRow(to, y), frameRow(from, y), rowBytes);
    }
    return true;
}

// The frame is the one handed over last: the presenter need not even wake.
bool sameAsHanded(const PixDevice* dev, const Frame* frame) {
    const Frame* handed = dev->handed;
    if (!dev->handedCurrent || !sameSize(handed, frame) || handed->format != frame->format)
        return false;
    for (int y = frame->height - 1; y >= 0; --y) {
        if (!rowsEqual(handed, frame, y)) return false;
    }
    return true;
}

// Copies `frame` into the device's back buffer and makes it the newest;
// called under devicesLock.
void handFrame(PixDevice* dev, const Frame* frame, bool unchanged, bool changed) {
    if (!changed && unchanged && dev->handedCurrent && dev->handedFrom == frame) return;
    dev->handedFrom = frame;
    if (!changed && sameAsHanded(dev, frame)) return;
    dev->handedCurrent = false;
    if (!copyFrame(dev->back, frame)) return;
    // Kept for the next comparison; without memory for it every frame is
    // simply handed over. A frame known to have changed is not compared, so
    // the next one is handed over whatever it holds.
    if (!changed) {
        dev->handedCurrent = copyFrame(dev->handed, frame);
        if (!dev->handedCurrent) {
            lDeleteFrame(dev->handed);
            dev->handed = nullptr;
        }
    }
    // A fresh frame the presenter has not taken yet comes back and is
    // overwritten next time: only the newest one is shown.
    dev->back = slotFrame(dev->middle.exchange(reinterpret_cast<uintptr_t>(dev->back) | kFresh));
    if (dev->sleeping.load()) wakePresenter(dev);
}

}  // namespace

void pixCloseAllDevices(PixLib* lib) {
    std::vector<PixDevice*> closing;
    {
        std::lock_guard<std::mutex> hold(lib->devicesLock);
        closing.swap(lib->devices);
    }
    for (PixDevice* d : closing) shutDevice(d);
}

int lSelectDevice(PixLib* lib, const char* driverName, const char* portName, int w, int h,
                  int format, int flags, PixRegion* region) {
    if (!lib) return 0;
    const PixDriver* drv = pixFindDriver(driverName);
    if (!drv) {
        pixLog("no display driver named \"%s\"", driverName ? driverName : "(null)");
        return 0;
    }
    if (pixFrameBytes(w, h) == 0) {
        pixLog("%s: refused panel size %d x %d", drv->name, w, h);
        return 0;
    }
    PixDevice* dev = new (std::nothrow) PixDevice;
    if (!dev) return 0;
    dev->lib = lib;
    dev->driver = drv;

    PixDeviceSpec spec{};
    spec.portName = portName ? portName : "NULL";
    spec.width = w;
    spec.height = h;
    spec.format = format;
    spec.flags = flags;
    if (region) spec.region = *region;
    spec.callbacks = &dev->callbacks;
    dev->state = drv->create(&spec);
    if (!dev->state) {
        freeDevice(dev);
        return 0;
    }
    if (pthread_create(&dev->presenter, nullptr, presenterMain, dev) != 0) {
        pixLog("%s: no presenter thread", drv->name);
        drv->destroy(dev->state);
        freeDevice(dev);
        return 0;
    }
    int ok;
    {
        std::unique_lock<std::mutex> hold(dev->wakeLock);
        dev->wake.wait(hold, [dev] { return dev->started; });
        ok = dev->startResult;
    }
    if (!ok) {
        pthread_join(dev->presenter, nullptr);
        drv->destroy(dev->state);
        freeDevice(dev);
        return 0;
    }
    char threadName[16];
    snprintf(threadName, sizeof threadName, "pix-%s", drv->name);
    pthread_setname_np(dev->presenter, threadName);
    std::lock_guard<std::mutex> hold(lib->devicesLock);
    dev->id = lib->nextDeviceId++;
    lib->devices.push_back(dev);
    return dev->id;
}

int lDriverNameToID(PixLib* lib, const char* driverName, int /*openOnly*/) {
    // Closed devices have no id, so with or without `openOnly` only open
    // devices answer; the oldest open one of that driver wins.
    if (!lib || !driverName) return 0;
    std::lock_guard<std::mutex> hold(lib->devicesLock);
    for (PixDevice* d : lib->devices) {
        if (strcmp(d->driver->name, driverName) == 0) return d->id;
    }
    return 0;
}

void lCloseDevice(PixLib* lib, int deviceId) {
    if (!lib) return;
    PixDevice* dev = nullptr;
    {
        std::lock_guard<std::mutex> hold(lib->devicesLock);
        dev = findDevice(lib, deviceId);
        if (!dev) return;
        if (pthread_equal(dev->presenter, pthread_self())) {
            // A callback closing its own device would join itself.
            pixLog("%s: a device cannot be closed from its own callback", dev->driver->name);
            return;
        }
        lib->devices.erase(std::find(lib->devices.begin(), lib->devices.end(), dev));
    }
    shutDevice(dev);
}

int lSetDisplayOption(PixLib* lib, int deviceId, int option, intptr_t value) {
    if (!lib) return 0;
    std::lock_guard<std::mutex> hold(lib->devicesLock);
    PixDevice* dev = findDevice(lib, deviceId);
    if (!dev) return 0;
    switch (option) {
        case kPixOptionTouchCallback:
            dev->callbacks.touch.store(value);
            return 1;
        case kPixOptionCloseCallback:
            dev->callbacks.close.store(value);
            return 1;
        case kPixOptionCallbackUser:
            dev->callbacks.user.store(value);
            return 1;
        case kPixOptionFramesShown:
            return 0;  // read-only
        default:
            return dev->driver->setOption ? dev->driver->setOption(dev->state, option, value) : 0;
    }
}

int lGetDisplayOption(PixLib* lib, int deviceId, int option, intptr_t* value) {
    if (!lib || !value) return 0;
    std::lock_guard<std::mutex> hold(lib->devicesLock);
    PixDevice* dev = findDevice(lib, deviceId);
    if (!dev) return 0;
    switch (option) {
        case kPixOptionTouchCallback:
            *value = dev->callbacks.touch.load();
            return 1;
        case kPixOptionCloseCallback:
            *value = dev->callbacks.close.load();
            return 1;
        case kPixOptionCallbackUser:
            *value = dev->callbacks.user.load();
            return 1;
        case kPixOptionFramesShown:
            *value = dev->framesShown.load(std::memory_order_relaxed);
            return 1;
        default:
            return dev->driver->getOption ? dev->driver->getOption(dev->state, option, value) : 0;
    }
}

int lRefreshAsync(const Frame* frame, int flags) {
    if (!frame || !frame->lib || !frame->pixels || pixFrameBytes(frame->width, frame->height) == 0)
        return 0;
    PixLib* lib = frame->lib;
    std::lock_guard<std::mutex> hold(lib->devicesLock);
    const bool unchanged = (flags & kPixRefreshUnchanged) != 0;
    const bool changed = (flags & kPixRefreshChanged) != 0;
    for (PixDevice* d : lib->devices) handFrame(d, frame, unchanged, changed);
    return 1;
}

void lPumpEvents(PixLib* /*lib*/) {
    // The virtual window pumps its events on its own thread; nothing is left
    // for the caller's thread to do.
}
