/*
 * Checks what a started thread sees of its argument, name and priority, and that sleeping agrees
 * with both clocks. The thread records into a struct on the test's stack, which is read after
 * threadJoin.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

namespace {

struct NameSeen {
    int arg;
    std::string name;
    int niceBefore;
    int niceAfter;
};

void recordName(void* p) {
    NameSeen* s = static_cast<NameSeen*>(p);
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    s->name = buf;
    s->arg *= 2;
    // Linux keeps a nice value per thread, hence the thread id. A lower value means a higher
    // priority.
    s->niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    threadRaisePriority();
    s->niceAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(Thread, RunsTheFunctionUnderItsName) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"qrb-hotkey", "qrb-hotkey"},
        {"a-much-too-long-thread-name", "a-much-too-long"},  // the kernel keeps 15
    };
    for (const auto& c : cases) {
        NameSeen seen{21, "", 0, 0};
        PlatThread* t = threadStart(recordName, &seen, c.given);
        ASSERT_NE(t, nullptr);
        threadJoin(t);
        EXPECT_EQ(seen.arg, 42);
        EXPECT_EQ(seen.name, c.shown);
        EXPECT_LE(seen.niceAfter, seen.niceBefore);  // raised or, without the right, unchanged
    }
    EXPECT_EQ(threadStart(nullptr, nullptr, "none"), nullptr);
    threadJoin(nullptr);
}

TEST(Clock, SleepAndTicksFollowTheMonotonicClock) {
    uint64_t before = platMonotonicNs();
    uint32_t tickBefore = platTickMs();
    platSleepMs(20);
    uint64_t after = platMonotonicNs();
    uint32_t tickAfter = platTickMs();
    EXPECT_GE(after - before, 20'000'000u);
    // Unsigned 32-bit subtraction survives a wrap of the counter: from 4294967290 to 14 is still
    // 20.
    EXPECT_GE(static_cast<uint32_t>(tickAfter - tickBefore), 20u);
    // The tick is read second, so it may be 1 ms ahead. If it were behind, the difference would
    // wrap to a huge number and fail.
    EXPECT_LE(static_cast<uint32_t>(tickBefore - static_cast<uint32_t>(before / 1000000)), 1u);
}

}  // namespace
