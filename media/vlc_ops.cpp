/*
 * Wraps the libvlc calls the player makes, working on the instance, medium and media player held
 * in a PlayerSession. Two guards shape it: PlayerLock serialises access to the session, and a
 * per-thread callback depth marks the threads on which libvlc is calling into our code. There,
 * calls that would drive or release the engine are turned down with a neutral result, while
 * queries go ahead without the lock. An instance comes first, then a medium from it, then a player
 * from that medium; release runs the other way. Without the object it needs, a wrapper does
 * nothing or returns a fixed fallback value.
 */
#include "media/vlc_ops.h"

#include <cstring>

#include "media/tsan_boundary.h"
#include "platform/platform.h"
#include "playlist/text.h"

namespace {
constexpr const char* kUserAgentName = "Quorbel";
constexpr const char* kUserAgentHttp = "Quorbel_30122011";

// A depth and not a flag, so scopes can nest: 0, 1, 2, back to 1 still counts as inside a
// callback. Being thread_local, it stays 0 on the main thread while a libvlc thread is at 1.
thread_local int tCallbackDepth = 0;

// True when a call that drives or releases the engine may go ahead. On a
// libvlc thread it would deadlock: refuse it and count the refusal.
bool mayDrive(PlayerSession* p) {
    if (tCallbackDepth == 0) return true;
    if (p != nullptr) p->refusedCalls.fetch_add(1);
    return false;
}

// Drops our reference to a medium. Its input item may go with the last
// reference on one of libvlc's threads, which frees it and destroys its
// locks: our uses of the item end here (tsan_boundary.h says why this is
// told to ThreadSanitizer). Nothing of ours runs inside the release: our
// handlers are detached before.
void releaseMedium(libvlc_media_t* media) {
    // The item is forgotten while our reference still keeps it alive. TsanQuiet then lasts to the
    // end of the function, so it covers the release itself.
    inputItemForget(media);
    TsanQuiet quiet;
    libvlc_media_release(media);
}
}  // namespace

// Opened at the top of a callback, as onVideoLock does; the destructor restores the depth on every
// return path.
MediaCallbackScope::MediaCallbackScope() {
    ++tCallbackDepth;
}
MediaCallbackScope::~MediaCallbackScope() {
    --tCallbackDepth;
}
bool mediaOnCallbackThread() {
    return tCallbackDepth != 0;
}

// A callback thread goes without the lock: another thread may hold it inside vlcPlayerStop,
// waiting for libvlc's threads to finish, and a callback blocked here would keep them from
// finishing.
PlayerLock::PlayerLock(PlayerSession* player)
    : mutex_(player != nullptr && tCallbackDepth == 0 ? player->lock : nullptr) {
    // After a failed lock the pointer is cleared so that the destructor does not unlock a mutex it
    // never got; the caller's body still runs.
    if (mutex_ != nullptr && !mutexLock(mutex_)) mutex_ = nullptr;
}

PlayerLock::~PlayerLock() {
    if (mutex_ != nullptr) mutexUnlock(mutex_);
}

// --- instance ---------------------------------------------------------------

libvlc_instance_t* vlcNewInstance(int argc, const char* const* argv) {
    // There is no session yet, so a refusal here is not counted in refusedCalls.
    if (tCallbackDepth != 0) return nullptr;
    libvlc_instance_t* instance = libvlc_new(argc, argc > 0 ? argv : nullptr);
    if (instance != nullptr) libvlc_set_user_agent(instance, kUserAgentName, kUserAgentHttp);
    return instance;
}

void vlcReleaseInstance(PlayerSession* p) {
    PlayerLock lock(p);
    // mayDrive is tested last, here and in most wrappers, so refusedCalls counts only calls that
    // had something to act on.
    if (p->instance == nullptr || !mayDrive(p)) return;
    libvlc_release(p->instance);
    p->instance = nullptr;
}

const char* vlcVersion() {
    const char* version = libvlc_get_version();
    return version != nullptr ? version : "";
}

// --- media ------------------------------------------------------------------

libvlc_media_t* vlcMediaNew(PlayerSession* p, const char* path) {
    PlayerLock lock(p);
    if (p->instance == nullptr || path == nullptr || !mayDrive(p)) return nullptr;
    // libvlc 3 turns every "path" into a file URI, so a stream location has
    // to be given as a location.
    p->media = std::strstr(path, "://") != nullptr ? libvlc_media_new_location(p->instance, path)
                                                   : libvlc_media_new_path(p->instance, path);
    return p->media;
}

void vlcMediaRelease(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->media == nullptr || !mayDrive(p)) return;
    releaseMedium(p->media);
    // Cleared so that a second release, or vlcPlayerRelease later, does not drop the same
    // reference twice.
    p->media = nullptr;
}

void vlcMediaAddOption(PlayerSession* p, const char* option) {
    PlayerLock lock(p);
    if (p->media == nullptr || option == nullptr || !mayDrive(p)) return;
    libvlc_media_add_option(p->media, option);
}

void vlcMediaAddUntrustedOption(PlayerSession* p, const char* option) {
    PlayerLock lock(p);
    if (p->media == nullptr || option == nullptr || !mayDrive(p)) return;
    // The flags leave out libvlc_media_option_trusted, so libvlc rejects options it does not allow
    // from outside sources; libvlc_media_add_option above sets that flag itself.
    libvlc_media_add_option_flag(p->media, option, libvlc_media_option_unique);
}

void vlcMediaParseAsync(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->media == nullptr || !mayDrive(p)) return;
    // Returns at once; -1 selects libvlc's default timeout. vlcMediaIsParsed tells when it has
    // ended.
    libvlc_media_parse_with_options(p->media, libvlc_media_parse_local, -1);
}

int vlcMediaIsParsed(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->media == nullptr) return 0;
    // Any non-zero status counts, including skipped, failed and timed out: 1 means that parsing
    // has ended, not that it succeeded.
    return libvlc_media_get_parsed_status(p->media) != 0 ? 1 : 0;
}

bool vlcMediaGetMeta(PlayerSession* p, libvlc_meta_t meta, char* buffer, size_t len) {
    PlayerLock lock(p);
    // Emptied before any other test, so a false result leaves an empty string; with len 0 the
    // buffer is not touched.
    if (len > 0) buffer[0] = '\0';
    if (p->media == nullptr || len == 0) return false;
    char* value = libvlc_media_get_meta(p->media, meta);
    if (value == nullptr) return false;
    textCopy(buffer, len, value);
    // The string is libvlc's allocation and has to go back through libvlc's own free.
    libvlc_free(value);
    return true;
}

libvlc_event_manager_t* vlcMediaEventManager(PlayerSession* p) {
    PlayerLock lock(p);
    p->mediaEvents = p->media != nullptr ? libvlc_media_event_manager(p->media) : nullptr;
    return p->mediaEvents;
}

// --- media player -----------------------------------------------------------

libvlc_media_player_t* vlcPlayerNew(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->media == nullptr || !mayDrive(p)) return nullptr;
    // The new player takes its own reference to the medium; ours in p->media stays and is dropped
    // separately.
    p->mediaPlayer = libvlc_media_player_new_from_media(p->media);
    return p->mediaPlayer;
}

void vlcPlayerRelease(PlayerSession* p) {
    PlayerLock lock(p);
    // Tested first here, since either object may be present without the other. The player goes
    // before the medium, so its own reference is gone when ours is dropped.
    if (!mayDrive(p)) return;
    if (p->mediaPlayer != nullptr) libvlc_media_player_release(p->mediaPlayer);
    if (p->media != nullptr) releaseMedium(p->media);
    p->mediaPlayer = nullptr;
    p->media = nullptr;
}

libvlc_event_manager_t* vlcPlayerEventManager(PlayerSession* p) {
    PlayerLock lock(p);
    p->playerEvents =
        p->mediaPlayer != nullptr ? libvlc_media_player_event_manager(p->mediaPlayer) : nullptr;
    return p->playerEvents;
}

void vlcPlayerPlay(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p)) libvlc_media_player_play(p->mediaPlayer);
}

void vlcPlayerPause(PlayerSession* p) {
    PlayerLock lock(p);
    // This toggles: a second call resumes playback.
    if (p->mediaPlayer != nullptr && mayDrive(p)) libvlc_media_player_pause(p->mediaPlayer);
}

int vlcPlayerStop(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->mediaPlayer == nullptr || !mayDrive(p)) return 0;
    // libvlc 3 blocks here until playback has wound down, with the player lock held.
    libvlc_media_player_stop(p->mediaPlayer);
    return 1;
}

float vlcPlayerGetPosition(PlayerSession* p) {
    PlayerLock lock(p);
    // A fraction of the whole, 0.0 to 1.0. Like the other getters it skips mayDrive, so callbacks
    // may ask too.
    return p->mediaPlayer != nullptr ? libvlc_media_player_get_position(p->mediaPlayer) : 0.0f;
}

int64_t vlcPlayerGetTime(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_media_player_get_time(p->mediaPlayer) : -1;
}

void vlcPlayerSetPosition(PlayerSession* p, float position) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_media_player_set_position(p->mediaPlayer, position);
}

int vlcPlayerGetState(PlayerSession* p) {
    PlayerLock lock(p);
    // -1 lies outside libvlc's states, which start at 0, so it marks a missing player.
    return p->mediaPlayer != nullptr
               ? static_cast<int>(libvlc_media_player_get_state(p->mediaPlayer))
               : -1;
}

int vlcPlayerWillPlay(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_media_player_will_play(p->mediaPlayer) : -1;
}

int vlcPlayerGetChapter(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_media_player_get_chapter(p->mediaPlayer) : -1;
}

void vlcPlayerSetChapter(PlayerSession* p, int chapter) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_media_player_set_chapter(p->mediaPlayer, chapter);
}

void vlcPlayerNextChapter(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p)) libvlc_media_player_next_chapter(p->mediaPlayer);
}

void vlcPlayerPreviousChapter(PlayerSession* p) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_media_player_previous_chapter(p->mediaPlayer);
}

int vlcPlayerGetTitle(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_media_player_get_title(p->mediaPlayer) : 0;
}

void vlcPlayerSetTitle(PlayerSession* p, int title) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_media_player_set_title(p->mediaPlayer, title);
}

int vlcPlayerGetTitleCount(PlayerSession* p) {
    PlayerLock lock(p);
    // 0 means no player here; libvlc itself answers -1 when nothing is loaded, so callers can see
    // both.
    return p->mediaPlayer != nullptr ? libvlc_media_player_get_title_count(p->mediaPlayer) : 0;
}

int vlcPlayerGetChapterCountForTitle(PlayerSession* p, int title) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr
               ? libvlc_media_player_get_chapter_count_for_title(p->mediaPlayer, title)
               : 0;
}

// --- events -----------------------------------------------------------------

void vlcAttach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
               libvlc_callback_t callback, void* user) {
    // A null manager, as the event manager getters return without an object, is skipped silently,
    // and no refusal is counted.
    if (manager != nullptr && tCallbackDepth == 0)
        libvlc_event_attach(manager, type, callback, user);
}

// libvlc finds the handler by type, callback and user together, so pass the same three as to
// vlcAttach.
void vlcDetach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
               libvlc_callback_t callback, void* user) {
    // Detaching waits for a running callback: never from inside one.
    if (manager != nullptr && tCallbackDepth == 0)
        libvlc_event_detach(manager, type, callback, user);
}

// --- audio ------------------------------------------------------------------

int vlcAudioGetMute(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_audio_get_mute(p->mediaPlayer) : 0;
}

void vlcAudioSetMute(PlayerSession* p, int mute) {
    PlayerLock lock(p);
    if (p->mediaPlayer != nullptr && mayDrive(p)) libvlc_audio_set_mute(p->mediaPlayer, mute);
}

int vlcAudioGetVolume(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_audio_get_volume(p->mediaPlayer) : 0;
}

int vlcAudioSetVolume(PlayerSession* p, int volume) {
    PlayerLock lock(p);
    if (p->mediaPlayer == nullptr || !mayDrive(p)) return -1;
    return libvlc_audio_set_volume(p->mediaPlayer, volume);
}

int vlcAudioSetTrack(PlayerSession* p, int track) {
    PlayerLock lock(p);
    if (p->mediaPlayer == nullptr || !mayDrive(p)) return -1;
    // The track is an id from libvlc's track descriptions, not a list index; -1 turns audio off.
    return libvlc_audio_set_track(p->mediaPlayer, track);
}

// --- video and subtitles ----------------------------------------------------

void vlcVideoSetCallbacks(PlayerSession* p, libvlc_video_lock_cb lock,
                          libvlc_video_unlock_cb unlock, libvlc_video_display_cb display,
                          void* user) {
    // libvlc reads these when a video output opens, so set them before vlcPlayerPlay. `user` goes
    // to every callback and must outlive them.
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_video_set_callbacks(p->mediaPlayer, lock, unlock, display, user);
}

void vlcVideoSetFormat(PlayerSession* p, const char* chroma, unsigned width, unsigned height,
                       unsigned pitch) {
    // The pitch is in bytes: 720 pixels of a 32-bit chroma need 2880.
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_video_set_format(p->mediaPlayer, chroma, width, height, pitch);
}

void vlcVideoSetFormatCallbacks(PlayerSession* p, libvlc_video_format_cb setup,
                                libvlc_video_cleanup_cb cleanup) {
    if (p->mediaPlayer != nullptr && mayDrive(p))
        libvlc_video_set_format_callbacks(p->mediaPlayer, setup, cleanup);
}

// Takes the medium instead of the session because onVideoFormat asks from a libvlc thread, where
// the session lock is not taken.
bool vlcMediaVideoTrackSize(libvlc_media_t* media, unsigned* width, unsigned* height) {
    *width = *height = 0;
    if (media == nullptr) return false;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned n = libvlc_media_tracks_get(media, &tracks);
    for (unsigned i = 0; i < n; ++i) {
        const libvlc_media_track_t* t = tracks[i];
        // The type is tested first because the video pointer shares a union with the audio and
        // subtitle ones. The first video track with a width decides: 720 x 0 ends the search and
        // gives false.
        if (t->i_type == libvlc_track_video && t->video != nullptr && t->video->i_width > 0) {
            *width = t->video->i_width;
            *height = t->video->i_height;
            break;
        }
    }
    if (tracks != nullptr) libvlc_media_tracks_release(tracks, n);
    return *width > 0 && *height > 0;
}

bool vlcVideoGetSize(PlayerSession* p, unsigned* width, unsigned* height) {
    PlayerLock lock(p);
    *width = *height = 0;
    if (p->mediaPlayer == nullptr) return false;
    // The 0 picks the first video output. On failure both sizes are zeroed again, whatever the
    // call left in them.
    if (libvlc_video_get_size(p->mediaPlayer, 0, width, height) != 0) {
        *width = *height = 0;
        return false;
    }
    return *width > 0 && *height > 0;
}

int vlcVideoGetSpuCount(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_video_get_spu_count(p->mediaPlayer) : -1;
}

libvlc_track_description_t* vlcVideoGetSpuDescription(PlayerSession* p) {
    PlayerLock lock(p);
    // The list belongs to the caller, who frees it with libvlc_track_description_list_release.
    return p->mediaPlayer != nullptr ? libvlc_video_get_spu_description(p->mediaPlayer) : nullptr;
}

int vlcVideoGetSpu(PlayerSession* p) {
    PlayerLock lock(p);
    return p->mediaPlayer != nullptr ? libvlc_video_get_spu(p->mediaPlayer) : -1;
}

int vlcVideoSetSpu(PlayerSession* p, int id) {
    PlayerLock lock(p);
    if (p->mediaPlayer == nullptr || !mayDrive(p)) return -1;
    // The id is the i_id of an entry from vlcVideoGetSpuDescription, not its position; -1 turns
    // subtitles off.
    return libvlc_video_set_spu(p->mediaPlayer, id);
}
