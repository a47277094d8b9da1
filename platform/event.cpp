// Events: a flag with a condition variable. An auto-reset event lets exactly
// one waiter through per set; a manual-reset one stays set until reset.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/platform.h"

struct PlatEvent {
    std::mutex m;
    std::condition_variable cv;
    bool manualReset = false;
    bool set = false;
};

PlatEvent* eventCreate(bool manualReset, bool initiallySet) {
    PlatEvent* ev = new (std::nothrow) PlatEvent;
    if (!ev) return nullptr;
    ev->manualReset = manualReset;
    ev->set = initiallySet;
    return ev;
}

void eventFree(PlatEvent* ev) {
    delete ev;
}

void eventSet(PlatEvent* ev) {
    if (!ev) return;
    // Notify under the lock: a waiter may free the event as soon as it sees
    // it set, and must not see that before we are done with it.
    std::lock_guard<std::mutex> lk(ev->m);
    ev->set = true;
    if (ev->manualReset)
        ev->cv.notify_all();
    else
        ev->cv.notify_one();
}

void eventReset(PlatEvent* ev) {
    if (!ev) return;
    std::lock_guard<std::mutex> lk(ev->m);
    ev->set = false;
}

int eventWait(PlatEvent* ev, int timeoutMs) {
    if (!ev) return 0;
    std::unique_lock<std::mutex> lk(ev->m);
    auto isSet = [ev] { return ev->set; };
    if (timeoutMs < 0)
        ev->cv.wait(lk, isSet);
    else if (!ev->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), isSet))
        return 0;
    if (!ev->manualReset) ev->set = false;
    return 1;
}
