// Opening a path as a playing medium: the fixed option table, the
// visualisation, the path's own and the entry's option blocks, the video
// sink and the event subscriptions, then play. Also the playback-side track
// sequencing: playing an entry of a playlist, moving on at the end of a
// track, reopening the playing track in place, and handing it to the
// external player.
#pragma once

#include "core/app_state.h"

struct Playlist;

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

/** Opens and plays entry `index` of `playlist` with the entry's stored
 *  options, under mediaMutex; sets audioOnly from the path. Does not change
 *  the playlist's playing index (callers set it first). Returns 1 when
 *  playback started; 0 for a negative index, an empty path or a failed
 *  open. Main thread (or the input thread of a page). */
int playEntry(AppState* state, Playlist* playlist, int index);

/** kActionTrackEnded: stops, and for audio moves the playing playlist on to
 *  the next entry (at random with randomPlay; at the last entry without it,
 *  playback ends there). Video and streams do not advance. */
void trackEnded(AppState* state);

/** Plays an entry of `playlist` chosen at random and makes it the playing
 *  one. Returns playEntry's result, 0 for an empty playlist. */
int playRandomEntry(AppState* state, Playlist* playlist);

/** kActionRestartInPlace: reopens the playing track at its position with the
 *  options in force now (for example a new visualisation), keeping the
 *  volume and mute state. Only while a track is loaded. */
void restartInPlace(AppState* state);

/** Media-control button 24: stops the track unless it is paused and starts
 *  the external player "vlc" on it at the current time, with an argument
 *  vector (never a shell) and "--" before the location. The child is reaped
 *  when it ends. Returns 1 when it started; then the mouse control is
 *  released. */
int handOff(AppState* state);

/** Name of the external player, looked up on the search path. */
constexpr const char* kExternalPlayer = "vlc";
