// Events: a flag with a condition variable. An auto-reset event lets exactly
// one waiter through per set; a manual-reset one stays set until reset.
//
// An event with a period also counts as set at the end of each period. The
// waiter keeps the time itself (its wait ends at the next period's end), so
// a frame tick costs the one wake-up of the thread that waits for it.
#include <atomic>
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
    uint64_t periodNs = 0;  // 0: no period
    uint64_t nextDueNs = 0;
    const std::atomic<int32_t>* gate = nullptr;  // ticks count while it is non-zero
};

namespace {
std::atomic<uint32_t> gPeriods{0};

// Under the event's lock: when a period ended, marks the event set and moves
// to the next period's end, skipping ends already past so the phase stays.
void takeDueTick(PlatEvent* ev) {
    if (ev->periodNs == 0) return;
    const uint64_t now = platMonotonicNs();
    if (now < ev->nextDueNs) return;
    if (ev->gate == nullptr || ev->gate->load() != 0) ev->set = true;
    ev->nextDueNs += ((now - ev->nextDueNs) / ev->periodNs + 1) * ev->periodNs;
}
}  // namespace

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
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as platMonotonicNs
    std::unique_lock<std::mutex> lk(ev->m);
    const bool limited = timeoutMs >= 0;
    const Clock::time_point until =
        Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        takeDueTick(ev);
        if (ev->set) break;
        if (ev->periodNs == 0 && !limited) {
            ev->cv.wait(lk);
            continue;
        }
        Clock::time_point wake = until;
        if (ev->periodNs != 0) {
            const Clock::time_point due{std::chrono::nanoseconds(ev->nextDueNs)};
            if (!limited || due < until) wake = due;
        }
        if (ev->cv.wait_until(lk, wake) == std::cv_status::timeout) {
            takeDueTick(ev);
            if (ev->set) break;
            if (limited && Clock::now() >= until) return 0;
        }
    }
    if (!ev->manualReset) ev->set = false;
    return 1;
}

uint32_t eventSetPeriod(PlatEvent* ev, uint32_t periodMs, const std::atomic<int32_t>* gate) {
    if (!ev) return 0;
    std::lock_guard<std::mutex> lk(ev->m);
    ev->gate = gate;
    ev->periodNs = static_cast<uint64_t>(periodMs) * 1000000u;
    ev->nextDueNs = platMonotonicNs() + ev->periodNs;
    // A waiter sleeping towards the old period's end starts over.
    ev->cv.notify_all();
    if (periodMs == 0) return 0;
    uint32_t id = gPeriods.fetch_add(1) + 1;
    return id != 0 ? id : gPeriods.fetch_add(1) + 1;
}
