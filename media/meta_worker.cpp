/*
 * Has libvlc parse queued tracks on a background thread and brings their titles and artwork into
 * the playlists and the tag store. Callers reserve one of a fixed table of slots under the
 * worker's lock; once woken, the thread starts new parses, applies titles, loads artwork and frees
 * cancelled jobs. A slot goes from free to parsing to done, and becomes free again through
 * cancelMetaRequests or a parse that cannot start. Cancelled jobs wait on the retired list, so the
 * thread can keep using a job without holding the lock.
 */
#include "media/meta_worker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "media/media_library.h"
#include "media/media_path.h"
#include "media/meta_internal.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/notices.h"

namespace {

uint64_t monotonicMs(void*) {
    return platMonotonicNs() / 1000000u;
}

void freeArtFrame(void* image) {
    lDeleteFrame(static_cast<Frame*>(image));
}

// The passes ask this again before each slot, so a shutdown does not have to wait until the whole
// table has been served.
bool programRunning(const MetaWorker* worker) {
    return worker->owner->loop.running.load() != 0 && worker->active.load() != 0;
}

// Takes the slot's job out (the slot is free from now on) and leaves the
// job to the worker thread. Caller holds the lock.
void retireSlot(MetaWorker* worker, MetaRequest* slot) {
    // startQueued clears the slot's job before calling here when it frees the job itself;
    // otherwise the job would also land on this list and be freed twice.
    if (slot->job != nullptr) worker->retired.push_back(slot->job);
    slot->job = nullptr;
    slot->state = kMetaFree;
    slot->hash = 0;
    slot->requestTime = 0;
}

// Swaps the list out under the lock and frees the jobs after it, so callers that queue or cancel
// are not held up meanwhile.
void freeRetired(MetaWorker* worker) {
    std::vector<MetaJob*> jobs;
    if (!mutexLock(worker->lock)) return;
    jobs.swap(worker->retired);
    mutexUnlock(worker->lock);
    for (MetaJob* job : jobs) metaJobFree(job);
}

// Starts the parse of every queued request, one slot per lock turn so
// that a caller queueing more waits for one libvlc call at most. A medium
// libvlc cannot make leaves the track with its file name as title.
void startQueued(MetaWorker* worker) {
    for (int i = 0; i < kMetaRequestCount && programRunning(worker); ++i) {
        if (!mutexLock(worker->lock)) return;
        MetaRequest* slot = &worker->requests[i];
        MetaJob* failed = nullptr;
        if (slot->job != nullptr && !slot->job->started.load()) {
            if (!metaJobStart(slot->job)) {
                failed = slot->job;
                slot->job = nullptr;
                retireSlot(worker, slot);
            }
        }
        mutexUnlock(worker->lock);
        if (failed != nullptr) {
            metaSetTrackTitle(failed->owner, failed->playlist, failed->index, failed->hash,
                              metaFileName(failed->path), false);
            metaJobFree(failed);
        }
    }
}

// Titles found by parses, and artwork that became known. The job cannot go
// away while this runs without the lock: only this thread frees jobs.
void serveFinished(MetaWorker* worker) {
    for (int i = 0; i < kMetaRequestCount && programRunning(worker); ++i) {
        if (!mutexLock(worker->lock)) return;
        MetaRequest* slot = &worker->requests[i];
        MetaJob* job = slot->job;
        const bool title = job != nullptr && job->title.load() != nullptr;
        // Reading artReady also clears it, so one announcement leads to one load attempt.
        const bool art =
            job != nullptr && slot->state == kMetaParsing && job->artReady.exchange(0) != 0;
        mutexUnlock(worker->lock);
        if (title) metaJobApplyTitle(job);
        if (!art) continue;
        // libvlc may announce the artwork while it is still writing the
        // file: a load that fails before the parse is over is tried again
        // when the parse ends.
        const bool parsedBefore = job->parsed.load();
        // The parsed flag is read before the load: if the parse ends during a failed load, reading
        // it afterwards would close the request without the second try. A failure after the parse
        // is final, and the request still ends as done.
        if (!metaJobLoadArt(job) && !parsedBefore) continue;
        if (!mutexLock(worker->lock)) return;
        // The slot may have been cancelled, and even given to another track, while the image was
        // loading without the lock. It is marked done only if it still holds this job.
        if (slot->job == job) {
            slot->state = kMetaDone;
            job->done.store(true);
        }
        mutexUnlock(worker->lock);
    }
}

void workerThread(void* arg) {
    MetaWorker* worker = static_cast<MetaWorker*>(arg);
    worker->threadId.store(std::this_thread::get_id());
    while (true) {
        // Several sets of the event during a pass can collapse into one wake-up, which is why a
        // pass walks the whole table instead of serving a single request.
        eventWait(worker->wake, -1);
        if (!programRunning(worker)) break;
        freeRetired(worker);
        startQueued(worker);
        serveFinished(worker);
        freeRetired(worker);
    }
}

}  // namespace

TrackTagStore* metaStore(AppState* state) {
    return mediaTagStore(state);
}

// Adds to foreignWork when the calling thread is neither the worker's nor one of libvlc's. Without
// a started worker thread there is nothing to compare with, so nothing is counted.
void metaNoteWork(MetaWorker* worker) {
    const std::thread::id self = std::this_thread::get_id();
    if (worker != nullptr && worker->thread != nullptr && worker->threadId.load() != self &&
        !mediaOnCallbackThread())
        worker->foreignWork.fetch_add(1);
}

MetaWorker* metaWorkerNew(AppState* state) {
    MetaWorker* worker = new (std::nothrow) MetaWorker();
    if (worker == nullptr) return nullptr;
    worker->owner = state;
    worker->clock = monotonicMs;
    worker->wake = eventCreate(false, false);
    worker->lock = mutexCreate();
    if (worker->wake == nullptr || worker->lock == nullptr) {
        eventFree(worker->wake);
        mutexFree(worker->lock);
        delete worker;
        return nullptr;
    }
    worker->active.store(1);
    TrackTagStore* store = metaStore(state);
    if (store != nullptr && tagStoreLock(store)) {
        if (store->freeImage == nullptr) tagStoreSetArtFree(store, freeArtFrame);
        tagStoreUnlock(store);
    }
    return worker;
}

int metaWorkerStart(MetaWorker* worker) {
    if (worker == nullptr || worker->thread != nullptr) return 0;
    worker->thread = threadStart(workerThread, worker, "qrb-meta");
    return worker->thread != nullptr ? 1 : 0;
}

void metaWorkerFree(MetaWorker* worker) {
    if (worker == nullptr) return;
    // The order matters: with active still 1 the woken thread could make its pass and wait again,
    // and the join would not return. Once the thread has ended, this one may retire and free the
    // remaining jobs, which must happen while the lock still exists.
    worker->active.store(0);
    eventSet(worker->wake);
    threadJoin(worker->thread);
    worker->thread = nullptr;
    cancelMetaRequests(worker, kMetaMaskAll, false);
    freeRetired(worker);
    eventFree(worker->wake);
    mutexFree(worker->lock);
    delete worker;
}

void metaWorkerSetClock(MetaWorker* worker, MetaClockFn clock, void* user) {
    worker->clock = clock != nullptr ? clock : monotonicMs;
    worker->clockUser = user;
}

uint64_t metaWorkerNow(const MetaWorker* worker) {
    return worker->clock(worker->clockUser);
}

namespace {

enum QueueResult { kQueueFailed = -1, kQueued = 1, kQueueKnown = 2 };

// Asks the tag store first and takes the worker's lock afterwards. A track with known metadata but
// no artwork still gets a request, marked with knownBefore.
QueueResult queueTrack(AppState* state, MetaWorker* worker, Playlist* playlist, const char* path,
                       int index) {
    if (worker == nullptr || path == nullptr || path[0] == '\0') return kQueueFailed;
    TrackTagStore* store = metaStore(state);
    // The key the library's entries of this path have.
    uint32_t hash = tagKeyOf(store, path);
    if (hash == 0) hash = pathHash(path);
    const bool known = tagIsRetrieved(store, hash);
    if (known && tagHasArt(store, hash)) return kQueueKnown;

    if (!mutexLock(worker->lock)) return kQueueFailed;
    QueueResult result = kQueueFailed;
    if (state->loop.running.load() != 0 && worker->active.load() != 0) {
        MetaRequest* freeSlot = nullptr;
        bool duplicate = false;
        // The scan goes on past the first free slot, because a request with the same key may sit
        // further on. Parsing and done slots both keep their job, so a track counts as queued
        // until its slot is given back.
        for (MetaRequest& slot : worker->requests) {
            if (slot.job != nullptr) {
                if (slot.hash == hash) {
                    duplicate = true;
                    break;
                }
            } else if (freeSlot == nullptr) {
                freeSlot = &slot;
            }
        }
        // A duplicate, a full table, a failed job or a failed path copy all leave copy null and
        // the result at kQueueFailed. The slot is written only after both allocations have
        // succeeded.
        MetaJob* job = duplicate || freeSlot == nullptr ? nullptr : new (std::nothrow) MetaJob();
        char* copy = job != nullptr ? textDup(path) : nullptr;
        if (copy != nullptr) {
            job->worker = worker;
            job->owner = state;
            job->playlist = playlist;
            job->index = index;
            job->path = copy;
            job->hash = hash;
            job->knownBefore = known;
            freeSlot->job = job;
            freeSlot->hash = hash;
            freeSlot->state = kMetaParsing;
            freeSlot->requestTime = metaWorkerNow(worker);
            result = kQueued;
        } else {
            delete job;
        }
    }
    mutexUnlock(worker->lock);
    return result;
}

}  // namespace

int requestMeta(AppState* state, MetaWorker* worker, Playlist* playlist, const char* path,
                int index) {
    return queueTrack(state, worker, playlist, path, index) == kQueueFailed ? -1 : 1;
}

bool metaFillKnownTitle(AppState* state, Playlist* playlist, int index) {
    TrackTagStore* store = metaStore(state);
    const uint32_t hash = playlistGetHash(playlist, index);
    if (store == nullptr || hash == 0 || !tagIsRetrieved(store, hash)) return false;
    char title[kTextMax];
    // A known track without a stored title leaves the entry as it is, and the result is still
    // true.
    if (tagGet(store, hash, kTagTitle, title, sizeof title) != nullptr && title[0] != '\0')
        playlistSetTitle(playlist, index, title, false);
    return true;
}

int requestMetaRange(AppState* state, MetaWorker* worker, Playlist* playlist, int first, int last) {
    if (worker == nullptr || playlist == nullptr) return 0;
    // With 10 tracks, -3 to 20 becomes 0 to 9. An empty list makes last -1, so the loop does not
    // run.
    last = std::min(last, playlistGetCount(playlist) - 1);
    first = std::max(first, 0);
    int queued = 0;
    char path[kPathMax];
    for (int i = first; i <= last; ++i) {
        if (playlistGetPath(playlist, i, path, sizeof path)[0] == '\0') continue;
        // A track known already gets no parse that would give its title.
        metaFillKnownTitle(state, playlist, i);
        const QueueResult r = endsWithExtension(path, kMediaExtensions)
                                  ? queueTrack(state, worker, playlist, path, i)
                                  : kQueueFailed;
        if (r != kQueueFailed) {
            if (r == kQueued) ++queued;
            // Waking at each track lets the worker start the first parses while the rest of the
            // range is still being queued.
            eventSet(worker->wake);
            continue;
        }
        // Reached for other file types, for a full table and for a track that already has a
        // request.
        playlistSetTitle(playlist, i, metaFileName(path), false);
    }
    eventSet(worker->wake);
    return queued;
}

int cancelMetaRequests(MetaWorker* worker, uint32_t mask, bool checkAge) {
    if (worker == nullptr || !mutexLock(worker->lock)) return 0;
    const uint64_t now = metaWorkerNow(worker);
    int count = 0;
    for (MetaRequest& slot : worker->requests) {
        if (slot.job == nullptr) continue;
        const bool byState = (static_cast<uint32_t>(slot.state) & mask) != 0;
        // A request exactly 300000 ms old stays, one at 300001 ms goes. Artwork already flagged as
        // ready keeps a request from being dropped for its age, but not from being dropped by the
        // mask.
        const bool byAge = checkAge && now - slot.requestTime > kMetaRequestMaxAgeMs &&
                           slot.job->artReady.load() == 0;
        if (!byState && !byAge) continue;
        retireSlot(worker, &slot);
        ++count;
    }
    mutexUnlock(worker->lock);
    // The retired jobs are freed by the worker thread, which may be asleep; without this they
    // would stay until something else woke it.
    if (count > 0) eventSet(worker->wake);
    return count;
}

void metaWorkerCounts(MetaWorker* worker, int* parsing, int* done) {
    int p = 0, d = 0;
    if (worker != nullptr && mutexLock(worker->lock)) {
        for (const MetaRequest& slot : worker->requests) {
            p += slot.state == kMetaParsing ? 1 : 0;
            d += slot.state == kMetaDone ? 1 : 0;
        }
        mutexUnlock(worker->lock);
    }
    if (parsing != nullptr) *parsing = p;
    if (done != nullptr) *done = d;
}

void metaWorkerStats(AppState* state, MetaWorker* worker) {
    int parsing = 0, done = 0;
    metaWorkerCounts(worker, &parsing, &done);
    PlaylistManager* manager = mediaPlaylists(state);
    const int tracks = playlistGetCount(
        manager != nullptr ? playlistManagerGet(manager, state->library.displayedPlaylist)
                           : nullptr);
    postStatus(&state->ui, "%i  %i  %i  (%i)", parsing, done, artSlotCount(metaStore(state)),
               tracks);
}
