// Recursive mutexes with timed waits.
//
// Built on a plain mutex and a condition variable rather than
// std::recursive_timed_mutex: that one's timed lock goes through
// pthread_mutex_clocklock, which ThreadSanitizer does not see, so every
// timed lock would be reported as an unlock of an unlocked mutex.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/platform.h"

struct PlatMutex {
    std::mutex m;
    std::condition_variable freed;
    pthread_t owner{};
    unsigned depth = 0;  // 0: free
};

PlatMutex* mutexCreate() {
    return new (std::nothrow) PlatMutex;
}

void mutexFree(PlatMutex* m) {
    delete m;
}

bool mutexLock(PlatMutex* m, int timeoutMs) {
    if (!m) return false;
    pthread_t self = pthread_self();
    std::unique_lock<std::mutex> lk(m->m);
    if (m->depth > 0 && pthread_equal(m->owner, self)) {
        ++m->depth;
        return true;
    }
    auto isFree = [m] { return m->depth == 0; };
    if (timeoutMs < 0)
        m->freed.wait(lk, isFree);
    else if (!m->freed.wait_for(lk, std::chrono::milliseconds(timeoutMs), isFree))
        return false;
    m->owner = self;
    m->depth = 1;
    return true;
}

void mutexUnlock(PlatMutex* m) {
    if (!m) return;
    std::lock_guard<std::mutex> lk(m->m);
    // Only the holder may unlock; anything else is a caller's bug, ignored
    // rather than corrupting the count.
    if (m->depth == 0 || !pthread_equal(m->owner, pthread_self())) return;
    if (--m->depth == 0) m->freed.notify_one();
}
