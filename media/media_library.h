// What the media engine reads of the playlist library and the pages: the
// playing playlist and track, the tag store and the media controls' notice
// list. Any thread; each call takes the locks of what it reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/app_state.h"

struct Playlist;
struct PlaylistManager;
struct TrackTagStore;
struct NoticeList;

/** The library, the tag store and the media notice list; null while the
 *  program runs without them. */
PlaylistManager* mediaPlaylists(AppState* state);
TrackTagStore* mediaTagStore(AppState* state);
NoticeList* mediaNoticeList(AppState* state);

/** The playlist in slot playingPlaylist, or null when none plays. */
Playlist* mediaPlayingPlaylist(AppState* state);
/** The playlist's playing index (-1 none or no playlist). */
int mediaPlayingIndex(Playlist* playlist);
/** Sets the playlist's playing index. */
void mediaSetPlayingIndex(Playlist* playlist, int index);
/** A new track of the playlist plays: marks `index` as playing when it is
 *  an entry of the playlist, then posts kNotifyPlayingTrack so that the pages
 *  follow. */
void mediaPlayingChanged(AppState* state, Playlist* playlist, int index);

/** The playing track of the playing playlist: copies its path (len bytes)
 *  and stores its index. False, with an empty path, when it is unknown. */
bool mediaPlayingTrack(AppState* state, char* path, size_t len, int* index);
