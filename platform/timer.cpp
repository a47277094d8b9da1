// Periodic timers: one thread per timer, paced on CLOCK_MONOTONIC.
//
// Each tick's deadline is the start time plus a whole number of periods, so
// the ticks never drift however late a wake-up or a callback runs. The sleep
// is an absolute wait on a condition variable bound to the monotonic clock
// (steady_clock), not clock_nanosleep, so that timerKill can wake a timer at
// once instead of waiting out a long period (the idle timer's is ~10 s).
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace {

struct Timer {
    uint32_t id = 0;
    uint64_t periodNs = 0;
    PlatTimerFn fn = nullptr;
    void* user = nullptr;
    pthread_t thread{};
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
};

struct TimerRegistry {
    std::mutex m;
    std::map<uint32_t, std::shared_ptr<Timer>> timers;
    uint32_t nextId = 1;
};

// Never destroyed: timer threads may still run while the process exits.
TimerRegistry& registry() {
    static TimerRegistry* r = new TimerRegistry;
    return *r;
}

void* timerMain(void* p) {
    std::shared_ptr<Timer> t = std::move(*static_cast<std::shared_ptr<Timer>*>(p));
    delete static_cast<std::shared_ptr<Timer>*>(p);
    pthread_setname_np(pthread_self(), "qrb-timer");

    using Clock = std::chrono::steady_clock;
    uint64_t next = platMonotonicNs();
    for (;;) {
        next += t->periodNs;
        {
            std::unique_lock<std::mutex> lk(t->m);
            Clock::time_point due{std::chrono::nanoseconds(next)};
            if (t->cv.wait_until(lk, due, [&t] { return t->stop; })) break;
        }
        t->fn(t->user);
        // After a callback that overran several periods, skip the missed
        // ticks instead of firing them back to back, keeping the phase.
        uint64_t now = platMonotonicNs();
        if (now >= next + t->periodNs) next += (now - next) / t->periodNs * t->periodNs;
    }
    return nullptr;
}

}  // namespace

uint32_t timerStartPeriodic(uint32_t periodMs, PlatTimerFn fn, void* user) {
    if (periodMs == 0 || !fn) return 0;
    auto t = std::make_shared<Timer>();
    t->periodNs = static_cast<uint64_t>(periodMs) * 1000000ull;
    t->fn = fn;
    t->user = user;

    TimerRegistry& r = registry();
    // The registry stays locked until the thread handle is stored, so that a
    // callback killing its own timer finds it complete.
    std::lock_guard<std::mutex> lk(r.m);
    t->id = r.nextId++;
    if (r.nextId == 0) r.nextId = 1;
    auto* arg = new std::shared_ptr<Timer>(t);
    if (pthread_create(&t->thread, nullptr, timerMain, arg) != 0) {
        delete arg;
        return 0;
    }
    r.timers[t->id] = t;
    return t->id;
}

void timerKill(uint32_t id) {
    std::shared_ptr<Timer> t;
    {
        TimerRegistry& r = registry();
        std::lock_guard<std::mutex> lk(r.m);
        auto it = r.timers.find(id);
        if (it == r.timers.end()) return;
        t = it->second;
        r.timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lk(t->m);
        t->stop = true;
    }
    t->cv.notify_all();
    if (pthread_equal(t->thread, pthread_self())) {
        // Killed from its own callback: the thread ends when the callback
        // returns; joining here would wait for ourselves.
        pthread_detach(t->thread);
    } else {
        pthread_join(t->thread, nullptr);
    }
}
