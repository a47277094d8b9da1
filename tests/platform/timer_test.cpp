/*
 * Checks that periodic timers tick, stop and hand out fresh ids. Callbacks record into atomics and
 * set an event, so a test waits for a real tick instead of guessing a delay. The state they use
 * lives on the test's stack, so a timer has to be killed before its test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "platform/platform.h"

namespace {

struct Ticks {
    PlatEvent* tick = eventCreate();
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    int busyMs = 0;
    ~Ticks() { eventFree(tick); }
};

void onTick(void* p) {
    Ticks* t = static_cast<Ticks*>(p);
    // Raised before the event and lowered last, so a kill that returned during the callback would
    // find it still true.
    t->inside = true;
    eventSet(t->tick);
    if (t->busyMs) platSleepMs(t->busyMs);
    ++t->calls;
    t->inside = false;
}

TEST(Timer, NoTimerForPeriodZeroOrNoCallback) {
    Ticks t;
    EXPECT_EQ(timerStartPeriodic(0, onTick, &t), 0u);
    EXPECT_EQ(timerStartPeriodic(5, nullptr, &t), 0u);
}

TEST(Timer, TicksRepeatedly) {
    Ticks t;
    uint32_t id = timerStartPeriodic(2, onTick, &t);
    ASSERT_NE(id, 0u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(eventWait(t.tick, 2000), 1) << "tick " << i;
    timerKill(id);
}

TEST(Timer, KillWaitsForTheRunningCallbackAndStopsTheTicks) {
    Ticks t;
    // The callback stays busy for 40 ms after setting the event, which leaves time for timerKill
    // to arrive in the middle of it.
    t.busyMs = 40;
    uint32_t id = timerStartPeriodic(1, onTick, &t);
    ASSERT_EQ(eventWait(t.tick, 2000), 1);  // a callback is running now
    timerKill(id);
    EXPECT_FALSE(t.inside);
    int calls = t.calls;
    EXPECT_GE(calls, 1);
    platSleepMs(30);
    EXPECT_EQ(t.calls, calls);
}

struct SelfKill {
    std::atomic<uint32_t> id{0};
    std::atomic<int> killed{0};
    std::atomic<int> afterKill{0};
    PlatEvent* done = eventCreate();
};

void killSelf(void* p) {
    SelfKill* s = static_cast<SelfKill*>(p);
    uint32_t id = s->id;
    if (!id) return;  // started faster than the id was stored
    if (s->killed) {
        ++s->afterKill;
        return;
    }
    timerKill(id);  // must neither deadlock nor let the timer tick again
    // Set after timerKill returns, so a tick that starts later is counted in afterKill.
    s->killed = 1;
    eventSet(s->done);
}

TEST(Timer, CallbackCanKillItsOwnTimer) {
    SelfKill s;
    s.id = timerStartPeriodic(1, killSelf, &s);
    ASSERT_NE(s.id, 0u);
    ASSERT_EQ(eventWait(s.done, 2000), 1);
    platSleepMs(20);
    EXPECT_EQ(s.afterKill, 0);
    timerKill(s.id);  // already gone: ignored
    eventFree(s.done);
}

TEST(Timer, IdsAreNeverReusedAndLongPeriodsDieAtOnce) {
    Ticks t;
    std::set<uint32_t> seen;
    uint32_t last = 0;
    for (int i = 0; i < 5; ++i) {
        // A 10 s period: killing must not wait for the next tick.
        uint32_t id = timerStartPeriodic(10000, onTick, &t);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(seen.insert(id).second);
        EXPECT_GT(id, last);
        last = id;
        timerKill(id);
        // Killing an id that is already gone must do no harm, and neither must an id that was
        // never handed out, as after the loop.
        timerKill(id);
    }
    timerKill(last + 1000);
    EXPECT_EQ(t.calls, 0);
}

}  // namespace
