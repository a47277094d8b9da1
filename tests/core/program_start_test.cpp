// The program's first minutes on a machine as a new user meets it: how it
// starts, what it says, and that it always ends with the user's library and
// settings saved.
#include <signal.h>

#include <string>

#include "core/program_fixture.h"

namespace {

TEST_F(Program, ACleanQuitEndsWithCodeZeroWithoutTheTestsHelpers) {
    // As a user runs the sanitizer build: no preloaded helper, no leak
    // suppressions of the tests.
    ProgramEnv e = env(false);
    envSet(&e, "LD_PRELOAD", "");
    envSet(&e, "LSAN_OPTIONS", "");
    TestProcess proc;
    ASSERT_TRUE(start(&proc, e, "plain.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
}

}  // namespace
