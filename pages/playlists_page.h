// Page 13, "Playlists": one row per playlist of the library in slot order,
// with its cover, number, name and track count. It scrolls and flings like
// the Playlist page, whose scroll record it uses as its own private block
// (its zoom stays 0.3, it has no worker); the gesture words and the rows'
// hit rectangles live in the manager's view state. A tap on a row shows
// that playlist on the Playlist page.
//
// A playlist's cover is the artwork of one of its first tracks, found while
// drawing and remembered in its cover hash; the worker is asked for the
// tracks of playlists that have none yet, never waited for.
#pragma once

#include <cstdint>

#include "core/app_state.h"

struct Frame;
struct Playlist;
struct TrackTagStore;

constexpr float kPlaylistsZoom = 0.3f;

enum : int32_t { kPlsClose = 0, kPlsControlCount = 1 };

int32_t playlistsPageOpen(AppState* state, Frame* frame, void* data);
int32_t playlistsPageClose(AppState* state, Frame* frame, void* data);
void playlistsPageRender(AppState* state, Frame* frame, void* data);
int32_t playlistsPageInput(InputEvent* event, int32_t kind, void* context);

/** Scrolls the page so that slot `slot` is the top row, at rest, and moves
 *  the playlists shelf there as well. Any thread; no library lock held. */
void playlistsPageMoveTo(AppState* state, int slot);
/** The top row (a slot) the page starts from. */
int playlistsPageTop(AppState* state);

/** The loaded artwork standing for the playlist: its cover hash's when that
 *  track has some, else the first of tracks 0..9 (then, with `alsoLast`,
 *  of its last four tracks) that has, which becomes the cover hash; a
 *  cover hash without artwork is cleared. Null when none has artwork. The
 *  caller holds the playlist's and the store's locks. */
const Frame* playlistCoverArt(TrackTagStore* store, Playlist* playlist, bool alsoLast);
