// Hands the playing track to the external player. The location travels as
// one argument after "--", so that nothing taken from a playlist can become
// an option of that player; its option blocks stay behind.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hook/hook.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/media_path.h"
#include "media/vlc_ops.h"

extern char** environ;

namespace {

// Waits for the player to end so that it leaves no zombie; only for its
// own process id, never for children of others (libvlc has its own).
void reapLater(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

pid_t spawnPlayer(const char* location, const char* startOption) {
    // A relative name starting with ':' would read as an item option.
    char name[kMediaPathMax + 2];
    std::snprintf(name, sizeof name, "%s%s", location[0] == ':' ? "./" : "", location);
    const char* argv[] = {
        kExternalPlayer, "--qt-start-minimized", "--qt-system-tray", "--", name, startOption,
        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nothing of ours is inherited
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The player starts with ordinary signal handling, not ours.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, kExternalPlayer, &actions, &attributes,
                                    const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

}  // namespace

int handOff(AppState* state) {
    PlayerSession* player = state->player;
    {
        PlayerLock lock(player);
        if (player->playState.load() != kPlayPaused) playerStop(player);
    }
    char path[kMediaPathMax];
    int index = 0;
    if (!mediaPlayingTrack(state, path, sizeof path, &index)) return 0;
    char* blocks = splitPathOptions(path);
    std::free(blocks);
    if (path[0] == '\0') return 0;

    const double start =
        static_cast<double>(static_cast<float>(player->lengthSec.load()) * player->position.load());
    char startOption[64];
    std::snprintf(startOption, sizeof startOption, ":start-time=%f", start);
    const pid_t pid = spawnPlayer(path, startOption);
    if (pid == 0) {
        std::fprintf(stderr, "quorbel: could not start %s\n", kExternalPlayer);
        return 0;
    }
    reapLater(pid);
    // The desktop pointer belongs to the other player now.
    state->cursorMode = 0;
    if (mHookGetState()) mHookUninstall();
    return 1;
}
