// Inside the metadata worker: the job record behind a request slot and the
// steps the worker thread and libvlc's event callback share.
#pragma once

#include <atomic>
#include <cstdint>

#include "media/meta_worker.h"
#include "media/player_session.h"

struct Playlist;
struct TrackTagStore;

/** What one request needs beyond its slot. Written once when queued; after
 *  that only the atomic words change (the event callback and the worker
 *  thread hand results over through them). Freed by the worker thread. */
struct MetaJob {
    MetaWorker* worker;
    AppState* owner;
    PlayerSession* session;  // own record: the main instance, this job's medium
    Playlist* playlist;
    int32_t index;
    char* path;
    uint32_t hash;
    uint32_t eventFlags;             // kMetaEventParsed, kMetaEventMeta
    bool knownBefore;                // metadata was retrieved already when queued
    std::atomic<bool> started;       // medium made and parse begun
    std::atomic<bool> parsed;        // libvlc finished parsing the medium
    std::atomic<bool> done;          // the worker finished its artwork
    std::atomic<uint64_t> artReady;  // nonzero: artwork known, load it
    std::atomic<char*> title;        // libvlc's title, for the playlist entry
    // The title is a real tag of the file, not libvlc's stand-in (the file
    // name): only a real one replaces the title the entry already has.
    std::atomic<bool> titleTagged;
};

/** The program's tag store and library (null while they do not exist). */
TrackTagStore* metaStore(AppState* state);

/** Counts slow work done on a thread that is not the worker's own. */
void metaNoteWork(MetaWorker* worker);

/** Worker thread: makes the job's medium, subscribes its events and starts
 *  the parse. False when libvlc gave no medium. */
bool metaJobStart(MetaJob* job);
/** Worker thread (or the last owner at shutdown): unsubscribes, releases
 *  the medium and frees the job. */
void metaJobFree(MetaJob* job);
/** Worker thread: sets the title the parse found on the job's playlist
 *  entry, when there is one waiting. */
void metaJobApplyTitle(MetaJob* job);
/** Worker thread: loads the job's artwork (tag 15, converting GIFs, else
 *  libvlc's own location). Returns true when the track has its image. */
bool metaJobLoadArt(MetaJob* job);

/** The name and extension of a path or location (after the last '/'). */
const char* metaFileName(const char* path);
/** Sets the track's title to `title` on the playlist entry at index (or at
 *  the first entry with the hash when the index went stale), only while the
 *  playlist is still in the library. */
void metaSetTrackTitle(AppState* state, Playlist* playlist, int index, uint32_t hash,
                       const char* title, bool overwrite);
