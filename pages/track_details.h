// The track details display: everything the tag store knows about one entry
// of a playlist, as label and value lines on the left and the artwork on the
// right. The Meta page draws it framed with its buttons; the audio display
// draws it unframed over the background picture.
#pragma once

#include <cstdint>

#include "core/app_state.h"

struct Playlist;

/** The Meta page's private block: the display rectangle and the entry shown
 *  (negative: the playlist's playing entry). */
struct MetaData {
    int32_t x, y, w, h;
    int32_t shownEntry;
    int32_t playlistSlot;  // the library slot shown; -1: chosen by the page behind
    uint32_t lastGesture;  // gestureId of the last press the page took
    int32_t artShadowId;   // "artshadow.png" in the image cache
};

/** The label shown for a TagId (0..20); null for 15 (never shown) and ids
 *  out of range. */
const char* trackDetailsLabel(int tagId);

/** The playlist the details are about: the playing playlist when
 *  `preferPlaying` and one plays, else the displayed playlist. Null when
 *  there is none (or no library). */
Playlist* trackDetailsPlaylist(AppState* state, bool preferPlaying);

/** The entry `data` names in `playlist`: shownEntry, or for a negative one
 *  the playing index (0 when none plays). */
int trackDetailsEntry(Playlist* playlist, const MetaData* data);

/** Draws the details of the entry `data` names. Framed (the Meta page): the
 *  page's controls (its close area stays invisible), a shaded box with an
 *  outline. Unframed: the artwork with its drop shadow and the lines over
 *  what is there. Takes the playlist's and the tag store's locks in that
 *  order; main thread, under renderMutex. */
void drawTrackDetails(AppState* state, Frame* frame, Playlist* playlist, const MetaData* data,
                      bool framed);

/** The audio display's use: points the Meta page at the playing entry of the
 *  playing playlist (of the displayed one when none plays) and draws the
 *  details unframed. Draws nothing without a playlist or the Meta page. */
void drawPlayingTrackDetails(AppState* state, Frame* frame);
