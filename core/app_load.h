// The program's wiring of a top-level playlist load (playlist/playlist_load.h):
// the load gives up when a quit was asked for, and what it left out becomes
// one status line. Every load a user starts goes through these two:
//     PlaylistLoad load;
//     appLoadBegin(state, &load);
//     playlistLoadFile(&load, manager, playlist, store, path);  // or playlistLoadFolder
//     appLoadFinish(state, &load);
#pragma once

#include <atomic>
#include <cstdint>

#include "core/app_state.h"
#include "playlist/playlist_load.h"

/** The default budget, cancelled as soon as a quit is pending. */
void appLoadBegin(AppState* state, PlaylistLoad* load);
/** Posts "load cut short: ..." when the load left something out. Returns
 *  true when it did. */
bool appLoadFinish(AppState* state, const PlaylistLoad* load);
/** Loads begun on the calling thread from now on count their tracks into
 *  `tracks` as they go (null: they no longer do), so that another thread
 *  can show how far a long load got. */
void appLoadReportTo(std::atomic<int32_t>* tracks);
/** True when a quit is pending (a quit signal, the display lost, the Exit
 *  page): a long operation on the main thread then stops early. */
bool appQuitPending(const AppState* state);
