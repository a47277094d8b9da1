// Recursive mutexes with timed waits.
#include <chrono>
#include <mutex>
#include <new>

#include "platform/platform.h"

struct PlatMutex {
    std::recursive_timed_mutex m;
};

PlatMutex* mutexCreate() {
    return new (std::nothrow) PlatMutex;
}

void mutexFree(PlatMutex* m) {
    delete m;
}

bool mutexLock(PlatMutex* m, int timeoutMs) {
    if (!m) return false;
    if (timeoutMs < 0) {
        m->m.lock();
        return true;
    }
    if (timeoutMs == 0) return m->m.try_lock();
    return m->m.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void mutexUnlock(PlatMutex* m) {
    if (m) m->m.unlock();
}
