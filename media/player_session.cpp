/*
 * Carries a player session from creation to shutdown and runs its transport commands. The commands
 * take the session's lock, call libvlc through wrappers and keep the outcome in atomic fields,
 * which the event handlers on libvlc's threads write too. A cue, a time in milliseconds or -1 for
 * none, stands in for the place in the medium until libvlc reports one of its own. Creating,
 * starting, shutting down and freeing a session come in that order.
 */
#include "media/player_session.h"

#include <new>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_state.h"
#include "core/notify.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"

namespace {
constexpr int kMaxVlcArgs = 32;
constexpr size_t kVlcArgsText = 1024;

// The instance's extra arguments: the words of QUORBEL_VLC_ARGS, split on
// blanks into `text` (a copy) and `argv`. Returns their count.
int extraArguments(char* text, size_t size, const char** argv) {
    const char* env = std::getenv(kVlcArgsVariable);
    if (env == nullptr) return 0;
    // A copy is needed because the split writes into it; text longer than the buffer is cut.
    std::snprintf(text, size, "%s", env);
    int argc = 0;
    // For "a  b" both blanks become zero bytes and argv gets the starts of a and b, so the count
    // is 2. The pointers lead into text, which therefore has to live as long as argv is used.
    for (char* at = text; *at != '\0' && argc < kMaxVlcArgs;) {
        while (*at == ' ' || *at == '\t' || *at == '\n') *at++ = '\0';
        if (*at == '\0') break;
        argv[argc++] = at;
        while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\n') ++at;
    }
    return argc;
}
}  // namespace

PlayerSession* playerSessionNew() {
    PlayerSession* player = new (std::nothrow) PlayerSession();
    if (player == nullptr) return nullptr;
    playerSessionReset(player);
    if (!streamInfoInit(&player->info)) {
        playerSessionFree(player);
        return nullptr;
    }
    return player;
}

void playerSessionFree(PlayerSession* player) {
    if (player == nullptr) return;
    streamInfoFree(&player->info);
    delete player;
}

// Releases nothing: instance, medium and player have to be gone before, or their pointers are
// lost. The lock and the stream info are left as they are.
void playerSessionReset(PlayerSession* player) {
    player->instance = nullptr;
    player->media = nullptr;
    player->mediaPlayer = nullptr;
    player->playerEvents = nullptr;
    player->mediaEvents = nullptr;
    player->lengthSec.store(0);
    player->spuList = nullptr;
    player->spuCount = 0;
    player->spuCurrent = -1;
    player->volume.store(50);
    player->position.store(0.0f);
    player->playState.store(kPlayStopped);
    player->ended.store(0);
    player->mediaReady.store(0);
    player->cueAtMs.store(-1);
    player->cuedMs.store(-1);
    player->instanceRefs = 0;
    player->videoWidth = 320;
    player->videoHeight = 240;
    player->sourceWidth.store(0);
    player->sourceHeight.store(0);
    player->bannerShown.store(false);
    player->streamsSeen.store(0);
    player->trackFailed.store(false);
    player->failuresInARow.store(0);
    player->openPassesOver.store(false);
    player->failureShown.store(false);
    player->failureText[0] = '\0';
    player->framePixelFormat = 6;
    player->refusedCalls.store(0);
    player->visualNotice = 0;
    player->visualActive.store(0);
    player->eventUser = nullptr;
}

int playerStart(PlayerSession* player) {
    playerSessionReset(player);
    if (player->lock == nullptr) player->lock = mutexCreate();
    char text[kVlcArgsText];
    const char* argv[kMaxVlcArgs];
    const int argc = extraArguments(text, sizeof text, argv);
    player->instance = vlcNewInstance(argc, argv);
    if (player->instance == nullptr) {
        std::fprintf(stderr, "quorbel: libvlc could not start; nothing can be played\n");
        return 0;
    }
    // Set only once an instance exists; playerShutdown returns at once while this is 0.
    player->instanceRefs = 1;
    return 1;
}

void playerRelease(PlayerSession* player) {
    PlayerLock lock(player);
    // Events are detached first, so that no callback is left subscribed to a player being
    // released. Null makes the detach use the user data kept when attaching.
    playerDetachEvents(player, nullptr);
    vlcPlayerRelease(player);
    player->mediaReady.store(0);
    player->cuedMs.store(-1);
}

void playerShutdown(PlayerSession* player) {
    if (player->instanceRefs == 0) return;
    {
        // The block ends this guard before the mutex is freed below. playerRelease takes the same
        // lock inside it, so the lock has to admit the thread that already holds it.
        PlayerLock lock(player);
        player->instanceRefs = 0;
        playerRelease(player);
        if (player->spuList != nullptr) libvlc_track_description_list_release(player->spuList);
        player->spuList = nullptr;
        vlcReleaseInstance(player);
    }
    mutexFree(player->lock);
    player->lock = nullptr;
}

// --- transport --------------------------------------------------------------

void playerPlay(PlayerSession* player) {
    PlayerLock lock(player);
    // Stopping a player that is not running would only make libvlc 3 drop
    // the audio output it made with the player.
    const int32_t state = player->playState.load();
    if (player->ended.load() != 0 || (state != kPlayPaused && state != kPlayStopped))
        vlcPlayerStop(player);
    // Stored before the call, because libvlc's thread may report an error or the end before it
    // returns, and storing afterwards would wipe that out.
    player->playState.store(kPlayPlaying);
    player->ended.store(0);
    vlcPlayerPlay(player);
}

// Reacts only in the playing and paused states. Resuming goes through play rather than a second
// pause call, after a stop if the medium had ended.
void playerTogglePause(PlayerSession* player) {
    PlayerLock lock(player);
    const int32_t state = player->playState.load();
    if (state == kPlayPlaying) {
        player->playState.store(kPlayPaused);
        vlcPlayerPause(player);
    } else if (state == kPlayPaused) {
        if (player->ended.load() != 0) vlcPlayerStop(player);
        player->playState.store(kPlayPlaying);
        player->ended.store(0);
        vlcPlayerPlay(player);
    }
}

void playerStop(PlayerSession* player) {
    PlayerLock lock(player);
    vlcPlayerStop(player);
    // Stored after the engine was told to stop, so it replaces what events wrote during that call.
    player->playState.store(kPlayStopped);
    player->ended.store(0);
    player->cuedMs.store(-1);
}

int playerSetVolume(PlayerSession* player, int volume) {
    PlayerLock lock(player);
    if (player->playState.load() <= kPlayStopped) return player->volume.load();
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    // libvlc 3 reports a new volume and mute state only once the audio output
    // applied them, so reading them back at once gives the old values: a
    // volume libvlc took is the result. One it could not take (no audio
    // output yet) leaves the stored volume as it was.
    if (vlcAudioSetVolume(player, volume) != 0) return player->volume.load();
    vlcAudioSetMute(player, volume <= 0 ? 1 : 0);
    // Muted is kept as -1, not 0: from 5 a step of -5 gives 0, which mutes and stores -1, and a
    // later step of 5 then asks for 4.
    player->volume.store(volume <= 0 ? -1 : volume);
    return player->volume.load();
}

int playerStepVolume(AppState* state, int step) {
    PlayerSession* player = state->player;
    const int result = playerSetVolume(player, player->volume.load() + step);
    notifyShowPage(state, kPagePrimaryControl);
    return result;
}

int playerSeek(PlayerSession* player, float position) {
    PlayerLock lock(player);
    if (player->playState.load() <= kPlayStopped || player->mediaPlayer == nullptr) return 0;
    if (!(position >= 0.0f)) position = 0.0f;
    if (position > 1.0f) position = 1.0f;
    vlcPlayerSetPosition(player, position);
    player->position.store(position);
    // libvlc may go on saying 0 until the medium plays: the cue moves along.
    const int64_t lengthMs = player->lengthSec.load() * 1000;
    // At 0.25 of 120 seconds the cue becomes 30000 ms. While the length is unknown no time can be
    // worked out, and the cue is dropped.
    if (player->cuedMs.load() >= 0)
        player->cuedMs.store(lengthMs > 0 ? static_cast<int64_t>(position * lengthMs) : -1);
    return 1;
}

float playerGetPosition(PlayerSession* player) {
    const float position = vlcPlayerGetPosition(player);
    // The stored position replaces libvlc's only while a cue is waiting and libvlc reports nothing
    // above 0.
    return position <= 0.0f && player->cuedMs.load() >= 0 ? player->position.load() : position;
}

int64_t playerGetTimeMs(PlayerSession* player) {
    const int64_t ms = vlcPlayerGetTime(player);
    const int64_t cued = player->cuedMs.load();
    return ms <= 0 && cued >= 0 ? cued : ms;
}

void playerCueNextOpen(PlayerSession* player, int64_t ms) {
    // Any negative time becomes -1, the mark for no cue.
    player->cueAtMs.store(ms < 0 ? -1 : ms);
}

void playerStopForExit(AppState* state) {
    PlayerSession* player = state->player;
    if (player == nullptr || player->playState.load() == kPlayStopped) return;
    // Held across both calls so that no other command that takes the lock gets between stop and
    // release; both take it again themselves.
    PlayerLock lock(player);
    playerStop(player);
    playerRelease(player);
}
