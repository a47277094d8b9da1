/*
 * Checks that a named lock shuts out other processes and a second attempt by its holder, that
 * releasing it works while a started child lives on, and that unusable input gives -1. The other
 * process is this same test binary run as a probe, which tries the lock and prints the code it
 * got.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/platform.h"
#include "platform_test_util.h"

extern char** environ;

namespace {

using namespace plattest;

TEST(InstanceLock, HeldLockKeepsOtherProcessesOutUntilReleased) {
    TempRuntime rt;
    PlatInstanceLock* lock = nullptr;
    ASSERT_EQ(instanceLockAcquire("qrb", &lock), 1);
    ASSERT_NE(lock, nullptr);
    PlatInstanceLock* again = nullptr;
    EXPECT_EQ(instanceLockAcquire("qrb", &again), 0);  // even from this process
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(probeRun("lock qrb"), "lock 0\n");
    EXPECT_EQ(probeRun("lock other"), "lock 1\n");
    instanceLockRelease(lock);
    EXPECT_EQ(probeRun("lock qrb"), "lock 1\n");
}

TEST(InstanceLock, ProgramsWeStartDoNotKeepTheLock) {
    TempRuntime rt;
    PlatInstanceLock* lock = nullptr;
    ASSERT_EQ(instanceLockAcquire("qrb", &lock), 1);
    // A long-running child that would inherit every descriptor not marked
    // close-on-exec, as the external player does.
    pid_t child = -1;
    char sleepArg0[] = "sleep", sleepArg1[] = "30";
    char* argv[] = {sleepArg0, sleepArg1, nullptr};
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    // The child is still asleep here. A lock descriptor it had inherited could keep the lock held,
    // and the probe would then print "lock 0".
    instanceLockRelease(lock);
    EXPECT_EQ(probeRun("lock qrb"), "lock 1\n");
    kill(child, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitpid(child, nullptr, 0);
}

TEST(InstanceLock, UnusableNamesOrFoldersGiveMinusOne) {
    TempRuntime rt;
    PlatInstanceLock* lock = nullptr;
    for (const char* name : {"", "a/b", "..", "."})
        EXPECT_EQ(instanceLockAcquire(name, &lock), -1) << name;
    EXPECT_EQ(instanceLockAcquire(nullptr, &lock), -1);
    EXPECT_EQ(instanceLockAcquire("qrb", nullptr), -1);
    // Replaces the runtime folder until the end of the test; a relative path is refused.
    ScopedEnv bad("QUORBEL_RUNTIME_DIR", "relative");
    EXPECT_EQ(instanceLockAcquire("qrb", &lock), -1);
    // None of the failed attempts above wrote to the pointer.
    EXPECT_EQ(lock, nullptr);
}

}  // namespace
