// Opening a path as a playing medium: the fixed option table, the
// visualisation, the path's own and the entry's option blocks, the video
// sink and the event subscriptions, then play.
#pragma once

#include "core/app_state.h"

/** Adds the program's fixed media options to player->media: the standard
 *  table, the effect size and the options of `visual` for audio (an empty
 *  audio filter for video), then the capture defaults. */
void addStandardOptions(AppState* state, PlayerSession* player, int visual);
/** Adds every item of every option block of `text` to player->media as an
 *  untrusted option, so that a playlist can only ask for what libvlc deems
 *  safe for one medium. Returns the number of items added. */
int addBracketOptions(PlayerSession* player, const char* text);

/** Builds player->media and player->mediaPlayer for `path` (blocks allowed)
 *  with `entryOptions` (block text or null), installs the video sink and
 *  subscribes the events. Returns 1; 0 after posting "libvlc could not open
 *  '<path>'" (no instance, no medium, no player, or a path over 2080 bytes),
 *  with nothing left allocated. */
int playerOpen(AppState* state, PlayerSession* player, const char* path, const char* entryOptions);

/** The whole open-and-play sequence on the embedded player: stop, release
 *  the previous medium, open, play, parse, and ask whether it will play.
 *  Returns mediaReady (1 when playing started; 0 with playback stopped).
 *  The caller holds mediaMutex. Main thread. */
int playerOpenAndPlay(AppState* state, const char* path, const char* entryOptions);
