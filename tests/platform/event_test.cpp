/*
 * Checks which waits on a platform event succeed, in auto-reset and manual-reset mode, with
 * timeouts, a null handle, several waiters and a repeating period. The sequence cases are a table
 * of one-letter operations run on one thread with zero timeouts. The waiter tests share an event
 * with helper threads and join those before freeing it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/platform.h"

namespace {

struct EventCase {
    const char* what;
    bool manualReset;
    bool initiallySet;
    const char* ops;       // S set, R reset, W wait(0)
    const char* expected;  // the waits' results in order
};

// In the first case the first wait finds nothing (0), the set lets the second through (1) and is
// used up by it, so the third fails (0): "010".
const EventCase kEventCases[] = {
    {"auto: a set lets one wait through", false, false, "WSWW", "010"},
    {"auto: initially set", false, true, "WW", "10"},
    {"auto: sets do not add up", false, false, "SSWW", "10"},
    {"auto: reset clears", false, false, "SRW", "0"},
    {"manual: stays set until reset", true, false, "SWWRW", "110"},
    {"manual: initially set", true, true, "WW", "11"},
};

TEST(Event, SetResetWaitSequences) {
    for (const EventCase& c : kEventCases) {
        PlatEvent* ev = eventCreate(c.manualReset, c.initiallySet);
        ASSERT_NE(ev, nullptr);
        std::string got;
        for (const char* op = c.ops; *op; ++op) {
            if (*op == 'S') eventSet(ev);
            if (*op == 'R') eventReset(ev);
            // Turns the result into a digit, which relies on eventWait returning just 0 or 1.
            if (*op == 'W') got += static_cast<char>('0' + eventWait(ev, 0));
        }
        EXPECT_EQ(got, c.expected) << c.what;
        eventFree(ev);
    }
}

TEST(Event, TimedWaitReturnsZeroAfterTheTimeout) {
    PlatEvent* ev = eventCreate();
    uint64_t start = platMonotonicNs();
    EXPECT_EQ(eventWait(ev, 30), 0);
    // Only the lower bound is checked, as a busy machine may wake the thread much later.
    EXPECT_GE(platMonotonicNs() - start, 30'000'000u);
    eventFree(ev);
    EXPECT_EQ(eventWait(nullptr, 0), 0);
}

struct Waiters {
    PlatEvent* ev;
    std::atomic<int> woken{0};
};

void waitOnce(void* arg) {
    Waiters* w = static_cast<Waiters*>(arg);
    // A waiter that gets nothing adds 0 after 150 ms, so the sum is the number of waiters woken.
    w->woken += eventWait(w->ev, 150);
}

TEST(Event, OneSetWakesOneWaiterOfAnAutoEventAndAllOfAManualOne) {
    for (bool manual : {false, true}) {
        Waiters w;
        w.ev = eventCreate(manual);
        PlatThread* a = threadStart(waitOnce, &w, "waiter-a");
        PlatThread* b = threadStart(waitOnce, &w, "waiter-b");
        // The set may come before either thread waits; it then stays pending, so the counts are
        // the same.
        eventSet(w.ev);
        threadJoin(a);
        threadJoin(b);
        EXPECT_EQ(w.woken, manual ? 2 : 1) << (manual ? "manual" : "auto");
        eventFree(w.ev);
    }
}

void setLater(void* ev) {
    platSleepMs(20);
    eventSet(static_cast<PlatEvent*>(ev));
}

TEST(Event, UnlimitedWaitEndsWhenAnotherThreadSets) {
    PlatEvent* ev = eventCreate();
    PlatThread* t = threadStart(setLater, ev, "setter");
    // A timeout of -1 has no limit. The setter's 20 ms delay gives this wait time to block first,
    // but the result does not depend on it.
    EXPECT_EQ(eventWait(ev, -1), 1);
    threadJoin(t);
    eventFree(ev);
}

}  // namespace

// An event with a period sets itself at each period's end without a thread:
// a waiter wakes at the ticks, a stopped period or a closed gate stays silent.
TEST(EventPeriod, TicksWakeTheWaiterWhileTheGateIsOpen) {
    PlatEvent* ev = eventCreate();
    ASSERT_NE(ev, nullptr);
    // Passed by address and changed below while the period runs, so it must outlive the period.
    std::atomic<int32_t> gate{1};
    EXPECT_NE(eventSetPeriod(ev, 20, &gate), 0u);
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(eventWait(ev, 5000), 1) << tick;
    gate.store(0);
    // Three periods of 20 ms fit in this wait, so one missed tick cannot explain the silence.
    EXPECT_EQ(eventWait(ev, 60), 0);
    gate.store(1);
    EXPECT_EQ(eventWait(ev, 5000), 1);
    // A period of 0 stops the ticking, and the return value is 0 then as well as for a null event.
    EXPECT_EQ(eventSetPeriod(ev, 0), 0u);
    EXPECT_EQ(eventWait(ev, 60), 0);
    eventSet(ev);  // an ordinary set still works
    EXPECT_EQ(eventWait(ev, 0), 1);
    EXPECT_EQ(eventSetPeriod(nullptr, 20), 0u);
    eventFree(ev);
}
