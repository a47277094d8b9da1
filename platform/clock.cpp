// Clocks: everything runs on CLOCK_MONOTONIC, so wall-clock changes never
// disturb frame pacing, action times or timeouts.
#include <cerrno>
#include <ctime>

#include "platform/platform.h"

uint64_t platMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint32_t platTickMs() {
    return static_cast<uint32_t>(platMonotonicNs() / 1000000ull);
}

void platSleepMs(int ms) {
    if (ms <= 0) return;
    // An absolute deadline keeps the total right when a signal interrupts us.
    uint64_t until = platMonotonicNs() + static_cast<uint64_t>(ms) * 1000000ull;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(until / 1000000000ull);
    ts.tv_nsec = static_cast<long>(until % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
