// The metadata and artwork worker: fills the tag store with what libvlc
// knows about the tracks that scroll into view (titles, tags, artwork),
// without playing them and without blocking the interface.
//
// Callers (the playlist page, the commands) queue tracks with requestMeta
// or requestMetaRange; that only reserves a slot under the worker's lock.
// Everything slow happens elsewhere:
//   - the worker thread creates each request's own libvlc medium on the
//     shared instance, subscribes its events and starts the parse; it loads
//     and scales the artwork files, sets playlist titles and releases media;
//   - libvlc's threads deliver the parse and meta events, which only store
//     tags and wake the worker.
// So no libvlc call, image decode or file test of the worker runs on the
// thread that asks.
//
// Locks: the worker's own lock guards the request slots. It is never held
// while a playlist or the tag store lock is taken by the same code path in
// the other order: callers must not hold a playlist's or the store's lock
// when they call in here. Order: manager, playlist, worker, tag store.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/app_state.h"

struct Playlist;
struct TrackTagStore;
struct MetaJob;

constexpr int kMetaRequestCount = 4096;
constexpr uint64_t kMetaRequestMaxAgeMs = 300000;  // older parses are given up

/** Request states, and the masks of cancelMetaRequests. */
enum : int32_t { kMetaFree = 0, kMetaParsing = 1, kMetaDone = 2 };
enum : uint32_t { kMetaMaskParsing = 1, kMetaMaskDone = 2, kMetaMaskAll = 3 };

/** Bits of MetaJob::eventFlags: which events of its medium are subscribed. */
enum : uint32_t { kMetaEventParsed = 1, kMetaEventMeta = 2 };

/** Milliseconds on a monotonic clock; injectable so ages can be tested. */
using MetaClockFn = uint64_t (*)(void* user);

/** One request slot. A slot in use points at its job; the job (the medium,
 *  its events, the path) lives on the heap so that a cancelled request can
 *  be released by the worker thread after the slot was given back. */
struct MetaRequest {
    MetaJob* job;          // null when free
    int32_t state;         // kMetaFree, kMetaParsing, kMetaDone
    uint64_t requestTime;  // clock when queued
    uint32_t hash;         // pathHash of the path, 0 when free
};

struct MetaWorker {
    MetaRequest requests[kMetaRequestCount];
    PlatEvent* wake;  // auto-reset
    PlatMutex* lock;  // guards requests and retired
    std::atomic<int32_t> active;
    PlatThread* thread;
    std::atomic<std::thread::id> threadId;
    AppState* owner;
    MetaClockFn clock;
    void* clockUser;
    std::vector<MetaJob*> retired;  // cancelled jobs the worker thread still releases
    // Slow work (libvlc calls, image loads, file tests) found running on a
    // thread other than the worker's or libvlc's: stays 0 by design.
    std::atomic<uint32_t> foreignWork;
};

/** A new worker for the program (its player instance, tag store and
 *  library), active, with its wake event and lock; the thread is not
 *  started yet (metaWorkerStart). Also makes the tag store free artwork
 *  images as display frames when nobody said how. Null when memory, the
 *  event or the lock is short. */
MetaWorker* metaWorkerNew(AppState* state);
/** Starts the worker thread. Returns 1, or 0 when no thread could start
 *  (requests then stay queued and are released by metaWorkerFree). */
int metaWorkerStart(MetaWorker* worker);
/** Stops the thread (active 0, wake, join), releases every request and
 *  frees the worker. Null is ignored. */
void metaWorkerFree(MetaWorker* worker);
/** Replaces the worker's clock (tests); null restores the monotonic one. */
void metaWorkerSetClock(MetaWorker* worker, MetaClockFn clock, void* user);
/** The worker's clock now. */
uint64_t metaWorkerNow(const MetaWorker* worker);

/** Queues one track of `playlist` (UTF-8 path, its index there). Returns 1
 *  when a request was queued, and also when the track's metadata and
 *  artwork are both known already (nothing to do); -1 for an empty path, a
 *  track already queued, a full table, or a worker that is inactive or a
 *  program that is not running. Any thread except libvlc's; the caller
 *  holds no playlist or store lock. */
int requestMeta(AppState* state, MetaWorker* worker, Playlist* playlist, const char* path,
                int index);
/** For an entry of a track whose metadata was retrieved before (another
 *  entry of its path, or before its playlist was filled again): gives it
 *  the title the parse found when it has none, as the parse would have.
 *  True when the track is known. Takes the store's lock, then the
 *  playlist's, one after the other. */
bool metaFillKnownTitle(AppState* state, Playlist* playlist, int index);
/** Queues tracks first..last of the playlist (clamped to the list) whose
 *  path is a media file; every other non-empty path, and every media file
 *  that could not be queued, gets its file name as title when it has none.
 *  Wakes the worker. Returns the number of requests queued. Same threads
 *  and locks as requestMeta. */
int requestMetaRange(AppState* state, MetaWorker* worker, Playlist* playlist, int first, int last);
/** Gives back every request whose state has a bit in `mask`, and with
 *  `checkAge` every parse older than five minutes whose artwork is not
 *  about to load. The slots are free at once; the media are released by
 *  the worker thread. Returns the number given back. */
int cancelMetaRequests(MetaWorker* worker, uint32_t mask, bool checkAge);
/** Counts of requests parsing and done, into the two outputs (either may
 *  be null). */
void metaWorkerCounts(MetaWorker* worker, int* parsing, int* done);
/** Posts "%i  %i  %i  (%i)": parsing, done, art slots in use, tracks of
 *  the displayed playlist. */
void metaWorkerStats(AppState* state, MetaWorker* worker);

// ---------------------------------------------------------------------------
// Artwork files

/** The local path of a "file:///" location: the text after "file://" (the
 *  leading slash stays, so the path is absolute), with each "%" and two hex
 *  digits replaced by that byte. A "%" without two hex digits after it is
 *  kept. Null when len is below 10 or no memory; the caller frees it. */
char* decodeFileUrl(const char* location, size_t len);
/** True when the location starts with "file:///" and its local file can be
 *  opened for reading. */
bool isExistingFileUrl(const char* location);

/** The size artwork of w x h is stored at: 248 wide keeping the aspect
 *  ratio, or 219 high when that would be taller. */
void artFitSize(int w, int h, int* fitW, int* fitH);

/** Loads the artwork at `location` (a "file:" URL) for the track of `hash`
 *  (path `path`): its art slot (acquired and linked when missing) gets the
 *  image scaled to artFitSize, as a display frame. The file is decoded
 *  without any lock; the store lock is taken only to find the slot and to
 *  put the image in. Returns true when the slot holds an image afterwards.
 *  Not on the main thread (decoding is slow). */
bool loadArtForTrack(AppState* state, uint32_t hash, const char* path, const char* location);

/** For the playing track, from the player's meta-changed event: when the
 *  location is an existing local file, loads it as the artwork of the
 *  playing playlist's playing track and on success stores it as its tag 15.
 *  Returns 1 on success, 0 otherwise (also for a path hashing to 0). */
int artFromPlayer(AppState* state, const char* path, const char* location);
