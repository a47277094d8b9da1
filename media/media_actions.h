// The deferred actions the media engine fills, and the stream-information
// refresh they share (media/stream_info.h).
#pragma once

#include "core/app_state.h"

/** Fills kActionStreamInfo1..3, kActionTrackEnded, kActionPreviousTrack,
 *  kActionNextTrack, kActionTogglePause, kActionStop, kActionVolumeUp,
 *  kActionVolumeDown, kActionQuit and kActionRestartInPlace. Called after
 *  actionsInstall cleared the table. */
void mediaInstallActions(AppState* state);
