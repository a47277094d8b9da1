// Threads on pthreads, named so that debuggers and `top -H` show what they are.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/platform.h"

struct PlatThread {
    pthread_t id;
};

namespace {

struct ThreadStart {
    PlatThreadFn fn;
    void* arg;
    char name[16];
};

void* threadMain(void* p) {
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    if (start.name[0]) pthread_setname_np(pthread_self(), start.name);
    start.fn(start.arg);
    return nullptr;
}

}  // namespace

PlatThread* threadStart(PlatThreadFn fn, void* arg, const char* name) {
    if (!fn) return nullptr;
    ThreadStart* start = new (std::nothrow) ThreadStart{fn, arg, {}};
    PlatThread* t = new (std::nothrow) PlatThread;
    if (!start || !t) {
        delete start;
        delete t;
        return nullptr;
    }
    // The kernel keeps 15 characters of a thread name.
    if (name) strncpy(start->name, name, sizeof start->name - 1);
    if (pthread_create(&t->id, nullptr, threadMain, start) != 0) {
        delete start;
        delete t;
        return nullptr;
    }
    return t;
}

void threadJoin(PlatThread* t) {
    if (!t) return;
    pthread_join(t->id, nullptr);
    delete t;
}

void threadRaisePriority() {
    // A lower nice value for this thread only. Without the right to raise
    // priority (no CAP_SYS_NICE, RLIMIT_NICE at 0) this quietly fails, and
    // the program runs at normal priority, which is fine.
    pid_t tid = gettid();
    errno = 0;
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (current == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::max(current - 5, -20));
}
