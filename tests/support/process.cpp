/*
 * Runs child processes for tests, with their output going to a file that can be read while they
 * run. The pid in TestProcess carries the state: positive while a child is still to be reaped, -1
 * after a failed start or once testProcessWait() has collected it. testProcessStop() builds on
 * that wait, and both return -1 at once when there is no child.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

bool testProcessStart(TestProcess* proc, const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& outPath) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        // The comparison includes the "=", so overriding HOME leaves HOMEPAGE alone. Inherited
        // entries that match are dropped, leaving no duplicate names.
        for (const auto& kv : env)
            if (std::strncmp(*e, (kv.first + "=").c_str(), kv.first.size() + 1) == 0)
                replaced = true;
        if (!replaced) envStrings.emplace_back(*e);
    }
    for (const auto& kv : env) envStrings.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    // Pointers are taken only once envStrings is complete, since growing the vector could move the
    // strings.
    for (auto& s : envStrings) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(&s[0]);
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Duplicating descriptor 1 makes both streams share one file offset, so neither overwrites the
    // other. It must follow the open above.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The test binary may block signals; the program must start with the
    // ordinary mask and dispositions.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // No PATH search is done: argv must be non-empty and start with the program's path.
    int rc = posix_spawn(&proc->pid, argp[0], &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    proc->outPath = outPath;
    if (rc != 0) proc->pid = -1;
    return rc == 0;
}

int testProcessWait(TestProcess* proc, int timeoutMs) {
    if (proc->pid <= 0) return -1;
    for (int waited = 0;; waited += 5) {
        int status = 0;
        pid_t r = waitpid(proc->pid, &status, WNOHANG);
        if (r == proc->pid) {
            proc->pid = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // A child ended by SIGTERM (15) gives 143.
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        // Checked after waitpid, so a limit of 0 still polls once.
        if (waited >= timeoutMs) return -1;
        usleep(5000);
    }
}

int testProcessStop(TestProcess* proc, int sig, int timeoutMs) {
    if (proc->pid <= 0) return -1;
    kill(proc->pid, sig);
    int rc = testProcessWait(proc, timeoutMs);
    // A pid still positive means the wait ran out, not that the child exited. The second wait
    // reaps it, but rc stays -1 to show that SIGKILL was needed.
    if (rc == -1 && proc->pid > 0) {
        kill(proc->pid, SIGKILL);
        testProcessWait(proc, 5000);
    }
    return rc;
}

std::string testProcessOutput(const TestProcess& proc) {
    std::ifstream in(proc.outPath);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// With a limit of 25 the predicate is tried at 0, 10 and 20 ms; its own running time is not
// counted.
bool testWaitFor(int timeoutMs, bool (*predicate)(void*), void* arg) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (predicate(arg)) return true;
        usleep(10000);
    }
    return false;
}

std::string testRunCommand(const std::string& command) {
    std::string out;
    // Standard error is not captured, and the exit status is dropped.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}
