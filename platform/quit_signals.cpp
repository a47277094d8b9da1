#include "platform/quit_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <thread>

// The signals stay blocked everywhere; the watcher reads them from a
// signalfd, so the handler may do ordinary work, and sleeps in poll() until
// one comes or `stopFd` says the program is leaving.
struct QuitSignals {
    void (*onQuit)(void*);
    void* user;
    int signalFd = -1;
    int stopFd = -1;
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

namespace {
void closeWatcher(QuitSignals* w) {
    if (w->signalFd >= 0) close(w->signalFd);
    if (w->stopFd >= 0) close(w->stopFd);
    delete w;
}

void watch(QuitSignals* w) {
    for (;;) {
        pollfd fds[2] = {{w->signalFd, POLLIN, 0}, {w->stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        signalfd_siginfo info;
        if (fds[0].revents && read(w->signalFd, &info, sizeof info) == sizeof info)
            w->onQuit(w->user);
    }
}
}  // namespace

QuitSignals* quitSignalsWatch(void (*onQuit)(void*), void* user) {
    QuitSignals* w = new (std::nothrow) QuitSignals;
    if (w == nullptr) return nullptr;
    w->onQuit = onQuit;
    w->user = user;
    const sigset_t set = quitSet();
    w->signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    w->stopFd = eventfd(0, EFD_CLOEXEC);
    if (w->signalFd < 0 || w->stopFd < 0) {
        closeWatcher(w);
        return nullptr;
    }
    try {
        w->thread = std::thread(watch, w);
    } catch (...) {
        closeWatcher(w);
        return nullptr;
    }
    return w;
}

void quitSignalsStop(QuitSignals* w) {
    if (w == nullptr) return;
    const uint64_t one = 1;
    while (write(w->stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    w->thread.join();
    closeWatcher(w);
}
