// Snapshots: what the panel shows, saved as a PNG file.
#pragma once

#include "core/app_state.h"

constexpr const char* kSnapshotFileName = "qrb_snapshot.png";

/** Waits (up to 1000 ms) for a fresh frame, copies the panel frame under the
 *  render lock and writes it to `path` as PNG. Returns 1 when the file was
 *  written, 0 otherwise. Not on the main thread (it waits for the loop). */
int snapshotSave(AppState* state, const char* path);

/** The snapshot hotkey and command: snapshotSave to `name` (kSnapshotFileName
 *  when null or empty, relative to the program folder) and reports the
 *  result in the status notices and on standard output. Returns as
 *  snapshotSave. */
int snapshotTake(AppState* state, const char* name);
