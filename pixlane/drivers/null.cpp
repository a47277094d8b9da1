// "NULL": a device that shows nothing. It keeps a copy of the last frame so
// tests (and the porting of new drivers) can see what a device receives.
#include <mutex>
#include <new>

#include "pixlane/drivers/driver.h"
#include "pixlane/internal.h"

namespace {

struct NullDevice {
    std::mutex lock;  // `last` is written by the presenter, read by options
    Frame* last = nullptr;
};

void* nullCreate(const PixDeviceSpec*) {
    return new (std::nothrow) NullDevice;
}

void nullPresent(void* state, const Frame* frame, int /*firstRow*/, int /*rowCount*/) {
    NullDevice* dev = static_cast<NullDevice*>(state);
    std::lock_guard<std::mutex> hold(dev->lock);
    // Reuse the copy while the size stays: no allocation per frame.
    if (dev->last && dev->last->width == frame->width && dev->last->height == frame->height) {
        dev->last->format = frame->format;
        lCopyArea(frame, dev->last, 0, 0, 0, 0, frame->width - 1, frame->height - 1);
        return;
    }
    lDeleteFrame(dev->last);
    dev->last = lCloneFrame(frame);
}

void nullDestroy(void* state) {
    NullDevice* dev = static_cast<NullDevice*>(state);
    lDeleteFrame(dev->last);
    delete dev;
}

int nullGetOption(void* state, int option, intptr_t* value) {
    if (option != kPixOptionLastFrame) return 0;
    NullDevice* dev = static_cast<NullDevice*>(state);
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!dev->last) return 0;
    Frame* copy = lCloneFrame(dev->last);
    if (!copy) return 0;
    *value = reinterpret_cast<intptr_t>(copy);
    return 1;
}

}  // namespace

extern const PixDriver kPixNullDriver = {
    "NULL",  nullCreate, nullptr,     nullPresent, nullptr,
    nullptr, nullptr,    nullDestroy, nullptr,     nullGetOption,
};
