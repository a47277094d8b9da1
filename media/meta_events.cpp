// A request's own libvlc medium: made, subscribed and parsed by the worker
// thread; its events arrive on libvlc's threads and only store tags and
// hand results to the worker.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "media/media_library.h"
#include "media/meta_internal.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"

namespace {

constexpr uint64_t kArtSettleMs = 1600;

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The stored artwork location, when it names a file that is there.
bool storedArtExists(TrackTagStore* store, uint32_t hash) {
    char location[kTextMax];
    tagGet(store, hash, kTagArtworkUrl, location, sizeof location);
    return startsWith(location, "file:///") && isExistingFileUrl(location);
}

void wakeForArt(MetaJob* job, uint64_t when) {
    uint64_t expected = 0;
    if (job->artReady.compare_exchange_strong(expected, when == 0 ? 1 : when))
        eventSet(job->worker->wake);
}

// libvlc tells the artwork location: as soon as it is a local file, the
// worker may load it. (libvlc 3 sends this before the parse counts as done,
// so the parse state is not waited for.)
void onArtworkChanged(MetaJob* job, TrackTagStore* store) {
    if (job->done.load()) return;
    if (storedArtExists(store, job->hash)) {
        wakeForArt(job, 1);
        return;
    }
    char location[kTextMax];
    if (vlcMediaGetMeta(job->session, libvlc_meta_ArtworkURL, location, sizeof location) &&
        startsWith(location, "file:")) {
        tagAddByHash(store, job->path, job->hash, kTagArtworkUrl, location, true);
        wakeForArt(job, metaWorkerNow(job->worker) + kArtSettleMs);
    }
}

// The parse is over: every field libvlc has goes into the store, the file
// name last (it marks the metadata as retrieved).
void onParsed(MetaJob* job, TrackTagStore* store, bool succeeded) {
    char value[kTextMax];
    for (int id = 0; id < kTagPath; ++id) {
        switch (id) {
            case kTagTitle:
                if (vlcMediaGetMeta(job->session, libvlc_meta_Title, value, sizeof value)) {
                    tagAddByHash(store, job->path, job->hash, kTagTitle, value, false);
                    // A parse that failed (a stream that did not answer)
                    // gives only libvlc's stand-in title, the file name: the
                    // entry keeps the title it was queued with.
                    if (!succeeded) break;
                    // So does a file without a title tag, whose title libvlc
                    // also reports as its file name: it fills only an entry
                    // that has no title yet (an #EXTINF title stays).
                    job->titleTagged.store(std::strcmp(value, metaFileName(job->path)) != 0);
                    char* title = textDup(value);
                    char* old = job->title.exchange(title);
                    std::free(old);
                }
                break;
            case kTagArtworkUrl:
                if (tagHasArtUrl(store, job->hash)) break;
                if (vlcMediaGetMeta(job->session, libvlc_meta_ArtworkURL, value, sizeof value) &&
                    startsWith(value, "file:"))
                    tagAddByHash(store, job->path, job->hash, kTagArtworkUrl, value, true);
                break;
            case kTagLength:
                tagAddByHash(store, job->path, job->hash, kTagLength, "0", false);
                break;
            case kTagFileName:
                tagAddByHash(store, job->path, job->hash, kTagFileName, metaFileName(job->path),
                             true);
                break;
            case kTagPosition:
                std::snprintf(value, sizeof value, "%i", job->index + 1);
                tagAddByHash(store, job->path, job->hash, kTagPosition, value, true);
                break;
            default:
                if (vlcMediaGetMeta(job->session, static_cast<libvlc_meta_t>(id), value,
                                    sizeof value))
                    tagAddByHash(store, job->path, job->hash, id, value, false);
                break;
        }
    }
    // An artwork location that came without its own event still loads, and
    // so does one whose file was still being written when it was announced.
    job->parsed.store(true);
    if (!job->done.load() && storedArtExists(store, job->hash)) wakeForArt(job, 1);
    eventSet(job->worker->wake);
}

void onMetaEvent(const libvlc_event_t* event, void* user) {
    MediaCallbackScope scope;
    MetaJob* job = static_cast<MetaJob*>(user);
    if (job->owner->loop.running.load() == 0 || event->p_obj != job->session->media) return;
    TrackTagStore* store = metaStore(job->owner);
    if (store == nullptr) return;
    if (event->type == libvlc_MediaMetaChanged) {
        if (event->u.media_meta_changed.meta_type == libvlc_meta_ArtworkURL)
            onArtworkChanged(job, store);
    } else if (event->type == libvlc_MediaParsedChanged) {
        onParsed(job, store,
                 event->u.media_parsed_changed.new_status == libvlc_media_parsed_status_done);
    }
}

}  // namespace

const char* metaFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void metaSetTrackTitle(AppState* state, Playlist* playlist, int index, uint32_t hash,
                       const char* title, bool overwrite) {
    if (playlist == nullptr || title == nullptr || title[0] == '\0') return;
    // The playlist may have been deleted since the request was made: only
    // one the library still holds is touched.
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager != nullptr && !playlistManagerLock(manager)) return;
    if (manager == nullptr || playlistManagerIndexOf(manager, playlist) >= 0) {
        if (playlistLock(playlist)) {
            const int at = playlistGetHash(playlist, index) == hash
                               ? index
                               : playlistHashToIndex(playlist, hash);
            if (at >= 0) playlistSetTitle(playlist, at, title, overwrite);
            playlistUnlock(playlist);
        }
    }
    if (manager != nullptr) playlistManagerUnlock(manager);
}

bool metaJobStart(MetaJob* job) {
    metaNoteWork(job->worker);
    job->session = new (std::nothrow) PlayerSession();
    if (job->session == nullptr) return false;
    job->session->instance = job->owner->player != nullptr ? job->owner->player->instance : nullptr;
    if (vlcMediaNew(job->session, job->path) == nullptr) return false;
    vlcMediaAddOption(job->session, "album-art=2");
    libvlc_event_manager_t* events = vlcMediaEventManager(job->session);
    if (events != nullptr) {
        vlcAttach(events, libvlc_MediaMetaChanged, onMetaEvent, job);
        job->eventFlags |= kMetaEventMeta;
        if (!job->knownBefore) {
            vlcAttach(events, libvlc_MediaParsedChanged, onMetaEvent, job);
            job->eventFlags |= kMetaEventParsed;
        }
    }
    job->started.store(true);
    vlcMediaParseAsync(job->session);
    return true;
}

void metaJobFree(MetaJob* job) {
    if (job == nullptr) return;
    if (job->session != nullptr) {
        metaNoteWork(job->worker);
        libvlc_event_manager_t* events = job->session->mediaEvents;
        if (events != nullptr && (job->eventFlags & kMetaEventMeta))
            vlcDetach(events, libvlc_MediaMetaChanged, onMetaEvent, job);
        if (events != nullptr && (job->eventFlags & kMetaEventParsed))
            vlcDetach(events, libvlc_MediaParsedChanged, onMetaEvent, job);
        vlcMediaRelease(job->session);
        delete job->session;
    }
    std::free(job->title.exchange(nullptr));
    std::free(job->path);
    delete job;
}

void metaJobApplyTitle(MetaJob* job) {
    char* title = job->title.exchange(nullptr);
    if (title == nullptr) return;
    metaSetTrackTitle(job->owner, job->playlist, job->index, job->hash, title,
                      job->titleTagged.load());
    std::free(title);
}
