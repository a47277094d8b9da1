/*
 * Lets two threads compete for one mutex to check recursive holding and the timed lock. Each
 * helper thread gets its data through a struct on the test's stack, so the test joins the thread
 * before that struct goes away.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct LockTry {
    PlatMutex* m;
    int timeoutMs;
    bool got;
};

void tryLock(void* arg) {
    LockTry* t = static_cast<LockTry*>(arg);
    t->got = mutexLock(t->m, t->timeoutMs);
    if (t->got) mutexUnlock(t->m);
}

// Joining first makes the plain bool readable here without a lock. A timeout of 0 tries once, and
// -1 waits without limit.
bool lockFromOtherThread(PlatMutex* m, int timeoutMs) {
    LockTry t{m, timeoutMs, false};
    threadJoin(threadStart(tryLock, &t, "locker"));
    return t.got;
}

TEST(Mutex, RecursiveHoldKeepsOthersOutUntilFullyReleased) {
    PlatMutex* m = mutexCreate();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(mutexLock(m));
    ASSERT_TRUE(mutexLock(m, 0));  // the holder may take it again at once
    EXPECT_FALSE(lockFromOtherThread(m, 20));
    mutexUnlock(m);
    EXPECT_FALSE(lockFromOtherThread(m, 0));
    mutexUnlock(m);
    EXPECT_TRUE(lockFromOtherThread(m, 0));
    EXPECT_TRUE(lockFromOtherThread(m, -1));
    mutexFree(m);
}

struct Holder {
    PlatMutex* m;
    PlatEvent* taken;
};

// Sets the event after taking the mutex, so the test's timed lock starts while the mutex is held,
// about 30 ms against a limit of 5000.
void holdBriefly(void* arg) {
    Holder* h = static_cast<Holder*>(arg);
    mutexLock(h->m);
    eventSet(h->taken);
    platSleepMs(30);
    mutexUnlock(h->m);
}

TEST(Mutex, TimedLockSucceedsWhenReleasedWithinTheLimit) {
    Holder h{mutexCreate(), eventCreate()};
    PlatThread* t = threadStart(holdBriefly, &h, "holder");
    ASSERT_EQ(eventWait(h.taken, 2000), 1);
    EXPECT_TRUE(mutexLock(h.m, 5000));
    mutexUnlock(h.m);
    threadJoin(t);
    mutexFree(h.m);
    eventFree(h.taken);
    EXPECT_FALSE(mutexLock(nullptr, 0));
}

}  // namespace
