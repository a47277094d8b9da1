// Page 10, "Meta": the framed track details of one playlist entry, with
// four arrows to step through the playlist (up/down only show, left/right
// also play) and an invisible close area in the middle.
#pragma once

#include "core/app_state.h"
#include "pages/track_details.h"

enum : int32_t {
    kMetaClose = 0,
    kMetaUp = 1,     // previous entry, shown only
    kMetaDown = 2,   // next entry, shown only
    kMetaLeft = 3,   // previous entry, played
    kMetaRight = 4,  // next entry, played
};
/** Presses closer together than this are bounces. */
constexpr int kMetaMinInterval = 80;

int32_t metaPageOpen(AppState* state, Frame* frame, void* data);
int32_t metaPageClose(AppState* state, Frame* frame, void* data);
void metaPageRender(AppState* state, Frame* frame, void* data);
int32_t metaPageInput(InputEvent* event, int32_t kind, void* context);

/** Sets the entry the page shows next (negative: the playing entry). Any
 *  thread; nothing happens before the page is registered. */
void metaPageSetEntry(AppState* state, int index);
/** Points the page at entry `index` of the playlist in library slot `slot`,
 *  whatever page it is shown from (the launcher's Meta icon). A later
 *  metaPageSetEntry chooses the playlist by the page behind again. */
void metaPageShowTrack(AppState* state, int slot, int index);
/** The entry index the page shows now (its stored value, possibly -1). */
int metaPageEntry(AppState* state);
