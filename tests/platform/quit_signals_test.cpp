// The quit-signal watcher: every quit signal sent to the process reaches the
// callback, and stopping the watcher ends its thread while none comes.
#include "platform/quit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace {

struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;

    // The count is tested under the lock before any waiting, so a callback that came earlier is
    // not missed. Gives false after 10 seconds.
    bool waitFor(int n) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), [&] { return count >= n; });
    }
};

void onQuit(void* user) {
    Calls* calls = static_cast<Calls*>(user);
    std::lock_guard<std::mutex> hold(calls->lock);
    ++calls->count;
    calls->changed.notify_all();
}

}  // namespace

TEST(QuitSignals, EachQuitSignalCallsBackUntilStopped) {
    // Must come before any signal is sent: by default SIGTERM, SIGINT and SIGHUP each end the
    // process, which here is the test itself.
    quitSignalsBlock();
    Calls calls;
    QuitSignals* watcher = quitSignalsWatch(onQuit, &calls);
    ASSERT_NE(watcher, nullptr);
    int sent = 0;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(kill(getpid(), signal), 0);
        // Waiting for the count to reach 1, 2 and 3 in turn ties each callback to its own signal.
        EXPECT_TRUE(calls.waitFor(++sent)) << "signal " << signal;
    }
    quitSignalsStop(watcher);
    // Read without the lock, which relies on the watcher's thread having ended.
    EXPECT_EQ(calls.count, sent);
    quitSignalsStop(nullptr);  // ignored
}

TEST(QuitSignals, StopsWithoutASignal) {
    quitSignalsBlock();
    Calls calls;
    QuitSignals* watcher = quitSignalsWatch(onQuit, &calls);
    ASSERT_NE(watcher, nullptr);
    quitSignalsStop(watcher);
    EXPECT_EQ(calls.count, 0);
}
