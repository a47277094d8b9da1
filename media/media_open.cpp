/*
 * Turns a path into a playing libvlc medium. The path is first split from its option blocks, then
 * the medium is made and every option is attached to it, and only then is the player built on it,
 * followed by the picture sink and the event subscriptions. The full sequence clears the previous
 * medium and its counters before this, and afterwards starts playback and asks libvlc whether it
 * will really play. The session's atomic fields carry the outcome, with mediaReady as the overall
 * result.
 */
#include "media/media_open.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/actions.h"
#include "media/media_path.h"
#include "media/player_session.h"
#include "media/video_sink.h"
#include "media/visualisation.h"
#include "media/vlc_ops.h"
#include "ui/notices.h"

namespace {

const char* const kStandardOptions[] = {"quiet",
                                        "quiet-synchro",
                                        "album-art=2",
                                        "spu",
                                        "sub-fps=25",
                                        "sub-type=auto",
                                        "sub-language=english",
                                        "sub-autodetect-file",
                                        "sub-autodetect-path=./subs",
                                        "screen-fps=10.0",
                                        "no-overlay",
                                        "no-video-title-show",
                                        "ignore-config",
                                        "plugin-path=plugins",
                                        "no-stats",
                                        "no-media-library",
                                        "aspect-ratio=1.333",
                                        "custom-aspect-ratio=1.333"};

// These go on every medium, whatever its location, after the audio or video branch has added its
// own.
const char* const kCaptureOptions[] = {"dshow-caching=0",
                                       "dshow-tuner-input=2",
                                       "dshow-audio-samplerate=44100",
                                       "dshow-audio-bitspersample=16",
                                       "dshow-audio-channels=0",
                                       "dshow-size=640x480"};

// Callback for forEachBracketOption; `user` carries the session whose medium receives the item.
void addUntrusted(const char* item, void* user) {
    PlayerSession* player = static_cast<PlayerSession*>(user);
    vlcMediaAddUntrustedOption(player, item);
}

// Tells once per choice that a visualisation cannot be shown here.
void reportVisual(AppState* state, PlayerSession* player, VisualResult result) {
    if (result != kVisualUnavailable) {
        // A visualisation that works clears the mark, so a later failure is told again. Any other
        // result that is not kVisualUnavailable leaves the mark as it was.
        if (result == kVisualOn) player->visualNotice = 0;
        return;
    }
    // The mark holds the last choice reported: if visualisation 3 fails on ten tracks in a row,
    // one notice is posted, and switching to a failing 4 posts another.
    if (player->visualNotice == state->visual) return;
    player->visualNotice = state->visual;
    postStatus(&state->ui, "visualisation %i is not available: playing the sound only",
               state->visual);
}

}  // namespace

void addStandardOptions(AppState* state, PlayerSession* player, int visual) {
    for (const char* option : kStandardOptions) vlcMediaAddOption(player, option);
    if (state->audioOnly != 0) {
        char text[640];
        std::snprintf(text, sizeof text, "effect-width=%i", player->videoWidth);
        vlcMediaAddOption(player, text);
        std::snprintf(text, sizeof text, "effect-height=%i", player->videoHeight);
        vlcMediaAddOption(player, text);
        VisualOptions options;
        visualOptions(visual, &options);
        for (int i = 0; i < options.count; ++i) vlcMediaAddOption(player, options.items[i]);
    } else {
        vlcMediaAddOption(player, "audio-filter=");
    }
    for (const char* option : kCaptureOptions) vlcMediaAddOption(player, option);
}

int addBracketOptions(PlayerSession* player, const char* text) {
    return forEachBracketOption(text, addUntrusted, player);
}

int playerOpen(AppState* state, PlayerSession* player, const char* path, const char* entryOptions) {
    char location[kMediaPathMax];
    char* blocks = nullptr;
    // The comparison is strict because the terminator needs a byte too. A null or overlong path is
    // never opened; it is only copied, cut to size, for the message at the end.
    const bool fits = path != nullptr && std::strlen(path) < sizeof location;
    if (fits) {
        std::memcpy(location, path, std::strlen(path) + 1);
        // This edits `location` in place, so libvlc gets the bare location while `blocks` owns a
        // heap copy of the option text, freed below whether or not the open succeeds.
        blocks = splitPathOptions(location);
    } else {
        std::snprintf(location, sizeof location, "%s", path != nullptr ? path : "");
    }

    bool opened = false;
    if (fits && vlcMediaNew(player, location) != nullptr) {
        addStandardOptions(state, player, state->visual);
        if (blocks != nullptr && blocks[0] != '\0') addBracketOptions(player, blocks);
        if (entryOptions != nullptr && entryOptions[0] != '\0')
            addBracketOptions(player, entryOptions);
        // The exchange takes the cue and resets it to -1 in one step, so one cue serves one open.
        // If the medium cannot be made, this is not reached and the cue stays pending. cuedMs gets
        // -1 when there was none.
        const int64_t cue = player->cueAtMs.exchange(-1);
        player->cuedMs.store(cue);
        if (cue >= 0) {
            char start[48];
            // Milliseconds become seconds with three padded decimals: 83007 gives 83 and 7, hence
            // "start-time=83.007". Without the padding it would read 83.7.
            std::snprintf(start, sizeof start, "start-time=%lld.%03lld",
                          static_cast<long long>(cue / 1000), static_cast<long long>(cue % 1000));
            vlcMediaAddOption(player, start);
            vlcMediaAddOption(player, "start-paused");
        }
        // Decided before the player exists, because "no-video" has to be on the medium the player
        // is created from. The sink itself can only be installed once there is a player.
        const bool sink = videoSinkUsable(state, player);
        // Without a picture buffer libvlc must not open a window of its own.
        if (!sink) vlcMediaAddOption(player, "no-video");
        const VisualResult visual = visualApply(player, state->visual, state->audioOnly,
                                                player->videoWidth, player->videoHeight);
        player->visualActive.store(visual == kVisualOn ? 1 : 0);
        if (vlcPlayerNew(player) != nullptr) {
            if (sink) videoSinkInstall(state, player);
            player->bannerShown.store(false);
            player->streamsSeen.store(0);
            player->trackFailed.store(false);
            player->failureShown.store(false);
            // A track the user chose starts a new count of failures.
            if (!player->openPassesOver.exchange(false)) player->failuresInARow.store(0);
            playerAttachEvents(player, state);
            reportVisual(state, player, visual);
            opened = true;
        } else {
            // The medium was made but no player came of it, so it is released here and the caller
            // has nothing to clean up.
            vlcMediaRelease(player);
        }
    }
    std::free(blocks);
    if (!opened) postStatus(&state->ui, "libvlc could not open '%s'", location);
    return opened ? 1 : 0;
}

int playerOpenAndPlay(AppState* state, const char* path, const char* entryOptions) {
    PlayerSession* player = state->player;
    PlayerLock lock(player);
    // Playback is stopped before the release below, so the player is not torn down while it runs.
    if (player->playState.load() != kPlayStopped) {
        vlcPlayerStop(player);
        player->playState.store(kPlayStopped);
        player->ended.store(0);
    }
    // A medium that libvlc refused to play is still held: release it too.
    if (player->mediaReady.load() != 0 || player->media != nullptr ||
        player->mediaPlayer != nullptr) {
        playerRelease(player);
        player->mediaReady.store(0);
    }
    player->lengthSec.store(0);
    player->position.store(0.0f);
    player->mediaReady.store(playerOpen(state, player, path, entryOptions));
    if (player->mediaReady.load() == 0) return 0;

    playerPlay(player);
    vlcMediaParseAsync(player);
    // Only a positive answer counts as playing. On refusal mediaReady drops to 0 and playback is
    // stopped, but the medium and player stay allocated until the next call releases them through
    // its pointer tests.
    const int willPlay = vlcPlayerWillPlay(player) > 0 ? 1 : 0;
    player->mediaReady.store(willPlay);
    if (willPlay) {
        scheduleAction(state, kActionStreamInfo1, 5);
        return 1;
    }
    vlcPlayerStop(player);
    player->playState.store(kPlayStopped);
    player->ended.store(0);
    return 0;
}
