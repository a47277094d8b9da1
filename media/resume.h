// Resuming inside a track: at exit the playing playlist, track and position
// go to a small record of their own beside the settings; at the next start
// without a command line the track is cued there, paused. The library file
// itself is never touched.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_state.h"

/** The record, kept beside the settings file. */
constexpr const char* kResumeRecordPath = "qrbskin/data/resume.cfg";

struct ResumePlace {
    int32_t playlist;    // library slot
    int32_t track;       // index in that playlist
    int64_t positionMs;  // play time
    std::string path;    // the track's path, checked against the slot's entry
};

/** Shutdown, before playback stops: writes the place of the loaded track to
 *  `recordPath` (temporary file, synced, renamed over the old record), or
 *  removes the record when nothing is loaded. False when the write failed
 *  (message on stderr, the old record kept). Main thread. */
bool resumeSave(AppState* state, const char* recordPath);

/** Removes the temporary files resumeSaves killed half-way left; returns
 *  how many. Start-up, under the instance lock. */
int resumeRemoveStaleTemporary(const char* recordPath);

/** Reads `recordPath`. False with a reason in `why` when the record is
 *  missing, unreadable or incomplete. */
bool resumeRead(const char* recordPath, ResumePlace* place, std::string* why);

/** Start-up, after the library came back: cues the recorded track at its
 *  position, paused, and makes it the playing one. A record that is missing
 *  or does not match the library is ignored with a line on stderr. True
 *  when a track was cued. Main thread. */
bool resumeCue(AppState* state, const char* recordPath);
