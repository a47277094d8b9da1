// Hands the playing track to the external player. The location travels as
// one argument after "--", so that nothing taken from a playlist can become
// an option of that player; its option blocks stay behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cursor_mode.h"
#include "hook/hook.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/media_path.h"
#include "media/vlc_ops.h"
#include "platform/process.h"

namespace {

int spawnPlayer(const char* location, const char* startOption) {
    // A relative name starting with ':' would read as an item option.
    char name[kMediaPathMax + 2];
    std::snprintf(name, sizeof name, "%s%s", location[0] == ':' ? "./" : "", location);
    const char* argv[] = {
        kExternalPlayer, "--qt-start-minimized", "--qt-system-tray", "--", name, startOption,
        nullptr};
    return platProcessStart(kExternalPlayer, argv, true);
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
    const int pid = spawnPlayer(path, startOption);
    if (pid == 0) {
        std::fprintf(stderr, "quorbel: could not start %s\n", kExternalPlayer);
        return 0;
    }
    platProcessReapLater(pid);
    // The desktop pointer belongs to the other player now.
    cursorModeLeave(state);
    if (mHookGetState()) mHookUninstall();
    return 1;
}
