#include "platform/quit_signals.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <new>
#include <thread>

struct QuitSignals {
    void (*onQuit)(void*);
    void* user;
    std::atomic<bool> stop{false};
    std::thread thread;
};

static sigset_t quitSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void quitSignalsBlock() {
    sigset_t set = quitSet();
    // A closed pipe or socket must come back as an error, not end us.
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignals* quitSignalsWatch(void (*onQuit)(void*), void* user) {
    QuitSignals* w = new (std::nothrow) QuitSignals;
    if (w == nullptr) return nullptr;
    w->onQuit = onQuit;
    w->user = user;
    try {
        w->thread = std::thread([w] {
            const sigset_t set = quitSet();
            const timespec poll{0, 100 * 1000 * 1000};
            while (!w->stop.load()) {
                // The signals stay blocked everywhere; this thread takes
                // them synchronously, so the handler may do ordinary work.
                if (sigtimedwait(&set, nullptr, &poll) > 0) w->onQuit(w->user);
            }
        });
    } catch (...) {
        delete w;
        return nullptr;
    }
    return w;
}

void quitSignalsStop(QuitSignals* w) {
    if (w == nullptr) return;
    w->stop.store(true);
    w->thread.join();
    delete w;
}
