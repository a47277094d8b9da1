/*
 * Starts programs with posix_spawn and collects their exit status in the background.
 * platProcessStart prepares the descriptor and signal setup, spawns, then destroys both setup
 * objects whether or not the spawn worked. The pid it returns can go to platProcessReapLater,
 * which ignores the 0 of a failed start.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

int platProcessStart(const char* file, const char* const* argv, bool searchPath) {
    if (file == nullptr || argv == nullptr || argv[0] == nullptr) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nothing of ours is inherited
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // We block the quit signals and SIGPIPE; the child must not inherit that.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigmask(&attributes, &none);
    // An ignored signal stays ignored across exec, so clearing the mask alone would not restore
    // default handling.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    char* const* args = const_cast<char* const*>(argv);
    const int failed = searchPath ? posix_spawnp(&pid, file, &actions, &attributes, args, environ)
                                  : posix_spawn(&pid, file, &actions, &attributes, args, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1, so only 0 means success.
    return failed == 0 ? static_cast<int>(pid) : 0;
}

void platProcessReapLater(int pid) {
    if (pid <= 0) return;
    std::thread([pid] {
        int status = 0;
        while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
