// The deferred actions the media engine fills, and the stream-information
// refresh they share.
#pragma once

#include "core/app_state.h"

/** Fills ActionIds 2-4 (stream information), 5 (end of track), 9 (pause),
 *  10 (stop), 11 and 12 (volume +5 / -5), 13 (quit) and 14 (restart in
 *  place). Called by actionsInstall after it cleared the table. */
void mediaInstallActions(AppState* state);

/** Deferred actions 2, 3 and 4: reads what libvlc knows of the playing
 *  stream under mediaMutex. For now the picture size (sourceWidth,
 *  sourceHeight; 0 when unknown). Main thread. */
void refreshStreamInfo(AppState* state);
