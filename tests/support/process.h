// Running the real program from a test: start it with extra environment
// variables, read what it printed, signal it and wait for it with a limit.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct TestProcess {
    pid_t pid = -1;
    std::string outPath;  // stdout and stderr go here
};

/** Starts `argv` with `env` added to this process's environment; its output
 *  goes to outPath. Returns false when it could not be started. */
bool testProcessStart(TestProcess* proc, const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& outPath);

/** Waits up to timeoutMs for the process to end. Returns its exit code, 128 +
 *  signal when a signal ended it, or -1 on timeout (it is then still running). */
int testProcessWait(TestProcess* proc, int timeoutMs);

/** Sends `sig`; after timeoutMs kills it for good. Returns as testProcessWait. */
int testProcessStop(TestProcess* proc, int sig, int timeoutMs);

/** Everything the process printed so far. */
std::string testProcessOutput(const TestProcess& proc);

/** Runs a shell command and returns what it wrote to its standard output. */
std::string testRunCommand(const std::string& command);

/** Polls until `predicate` holds or timeoutMs passes. */
bool testWaitFor(int timeoutMs, bool (*predicate)(void*), void* arg);
