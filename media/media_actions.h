// The deferred actions the media engine fills, and the stream-information
// refresh they share.
#pragma once

#include "core/app_state.h"

/** Fills kActionStreamInfo1..3, kActionTrackEnded, kActionPreviousTrack,
 *  kActionNextTrack, kActionTogglePause, kActionStop, kActionVolumeUp,
 *  kActionVolumeDown, kActionQuit and kActionRestartInPlace. Called after
 *  actionsInstall cleared the table. */
void mediaInstallActions(AppState* state);

/** kActionStreamInfo1..3: reads what libvlc knows of the playing
 *  stream under mediaMutex. For now the picture size (sourceWidth,
 *  sourceHeight; 0 when unknown). Main thread. */
void refreshStreamInfo(AppState* state);
