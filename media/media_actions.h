// The deferred actions the media engine fills, and the stream-information
// refresh they share (media/stream_info.h).
#pragma once

#include "core/app_state.h"

/** Fills kActionStreamInfo1..3, kActionTrackEnded, kActionPreviousTrack,
 *  kActionNextTrack, kActionTogglePause, kActionStop, kActionVolumeUp,
 *  kActionVolumeDown, kActionQuit and kActionRestartInPlace. Called after
 *  actionsInstall cleared the table. */
void mediaInstallActions(AppState* state);

/** kActionProgramsToPlaylist: turns the programmes of the playing
 *  multiplex's guide (two or more) into a playlist named after its publisher
 *  (or its location), one entry per programme, and shows it on the Playlist
 *  page. Main thread. */
void programsToPlaylist(AppState* state);
