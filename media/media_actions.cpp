#include "media/media_actions.h"

#include "media/media_open.h"
#include "media/player_session.h"
#include "media/resume.h"
#include "media/stream_info.h"
#include "media/track_steps.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"

namespace {

void actionTogglePause(AppState* state) {
    playerTogglePause(state->player);
}
void actionStop(AppState* state) {
    playerStop(state->player);
}
void actionVolumeUp(AppState* state) {
    playerStepVolume(state, 5);
}
void actionVolumeDown(AppState* state) {
    playerStepVolume(state, -5);
}

// The medium goes before the loop ends, so shutdown finds nothing playing.
void actionQuit(AppState* state) {
    PlayerSession* player = state->player;
    PlayerLock lock(player);
    // The place in the track is only known while it is loaded; before the
    // start-up load has cued the saved place, that place is still the one.
    if (state->resumeInTrack != 0 && state->startup.phase.load() == kStartupLoadNone &&
        !resumeSave(state, appFilePath(state, kFileResume)))
        ++state->saveFailures;
    if (player->playState.load() != kPlayStopped) playerStop(player);
    player->playState.store(kPlayStopped);
    playerRelease(player);
    state->loop.running.store(0);
}

void actionPreviousTrack(AppState* state) {
    trackStepPrevious(state);
}
void actionNextTrack(AppState* state) {
    trackStepNext(state);
}

void actionRestartInPlace(AppState* state) {
    // Keeps the condition of restartInPlace that a track is loaded; on a stopped player the action
    // does nothing.
    if (state->player->playState.load() != kPlayStopped) restartInPlace(state);
}

}  // namespace

void mediaInstallActions(AppState* state) {
    // Three slots share this handler; playerOpenAndPlay schedules the first of them once a track
    // starts.
    state->actions[kActionStreamInfo1].handler = refreshStreamInfo;
    state->actions[kActionStreamInfo2].handler = refreshStreamInfo;
    state->actions[kActionStreamInfo3].handler = refreshStreamInfo;
    state->actions[kActionTrackEnded].handler = trackEnded;
    state->actions[kActionProgramsToPlaylist].handler = programsToPlaylist;
    state->actions[kActionPreviousTrack].handler = actionPreviousTrack;
    state->actions[kActionNextTrack].handler = actionNextTrack;
    state->actions[kActionTogglePause].handler = actionTogglePause;
    state->actions[kActionStop].handler = actionStop;
    state->actions[kActionVolumeUp].handler = actionVolumeUp;
    state->actions[kActionVolumeDown].handler = actionVolumeDown;
    state->actions[kActionQuit].handler = actionQuit;
    state->actions[kActionRestartInPlace].handler = actionRestartInPlace;
}
