// The thin operations: every libvlc call the program makes goes through one
// of these. Each picks its handle from the PlayerSession and returns a fixed
// value when that handle is null (-1 for counts and indices, 0 or null
// otherwise), so callers never pass a null handle to libvlc.
//
// Calls that drive or release the engine would deadlock when made from one of
// libvlc's own callbacks; while a callback of ours runs (mediaCallbackScope)
// they are refused, counted in refusedCalls and answered with the guard value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/player_session.h"

/** Marks the current thread as inside a libvlc callback for its lifetime. */
class MediaCallbackScope {
public:
    MediaCallbackScope();
    ~MediaCallbackScope();
    MediaCallbackScope(const MediaCallbackScope&) = delete;
    MediaCallbackScope& operator=(const MediaCallbackScope&) = delete;
};

/** True while the calling thread runs one of our libvlc callbacks. */
bool mediaOnCallbackThread();

/** Holds the session's lock for its lifetime. On a libvlc callback thread it
 *  takes nothing: the thread holding the lock may be waiting for that very
 *  thread (a stop waits for libvlc's input thread), and a callback only
 *  reads what cannot be released under it (subscriptions end first). */
class PlayerLock {
public:
    explicit PlayerLock(PlayerSession* player);
    ~PlayerLock();
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;

private:
    PlatMutex* mutex_;
};

// Instance
/** libvlc_new with the given arguments plus the user agent; null on failure. */
libvlc_instance_t* vlcNewInstance(int argc, const char* const* argv);
/** Releases the instance (nothing for null) and nulls it. */
void vlcReleaseInstance(PlayerSession* p);
/** libvlc's version text (static, never null). */
const char* vlcVersion();

/** Under ThreadSanitizer, forgets this program's accesses to the medium's
 *  input item (media/input_item.cpp, media/tsan_boundary.h); called just
 *  before our last reference is dropped. Nothing in other builds. */
void inputItemForget(libvlc_media_t* media);

// Media
/** A new medium for `path` on the session's instance, stored in p->media.
 *  Locations (text holding "://") are opened as locations, the rest as file
 *  paths. Null without an instance. */
libvlc_media_t* vlcMediaNew(PlayerSession* p, const char* path);
/** Releases p->media (when set) and nulls it. */
void vlcMediaRelease(PlayerSession* p);
/** A trusted option: the program's own fixed options only. */
void vlcMediaAddOption(PlayerSession* p, const char* option);
/** An option from a playlist or the user: libvlc applies it only when it is
 *  safe for a single medium (it can never write files or reach the
 *  instance). */
void vlcMediaAddUntrustedOption(PlayerSession* p, const char* option);
/** Starts an asynchronous local parse (network too for locations). */
void vlcMediaParseAsync(PlayerSession* p);
int vlcMediaIsParsed(PlayerSession* p);
/** Copies meta field `meta` into buffer (len bytes, always terminated) and
 *  frees libvlc's copy. False, with the buffer emptied, when there is none. */
bool vlcMediaGetMeta(PlayerSession* p, libvlc_meta_t meta, char* buffer, size_t len);
/** The medium's event manager, stored in p->mediaEvents; null without one. */
libvlc_event_manager_t* vlcMediaEventManager(PlayerSession* p);

// Media player
/** A player for p->media, stored in p->mediaPlayer; null without a medium. */
libvlc_media_player_t* vlcPlayerNew(PlayerSession* p);
/** Releases the player and the medium (each skipped when null); both null. */
void vlcPlayerRelease(PlayerSession* p);
libvlc_event_manager_t* vlcPlayerEventManager(PlayerSession* p);
void vlcPlayerPlay(PlayerSession* p);
void vlcPlayerPause(PlayerSession* p);
/** Blocks until libvlc's input thread ended. 0 without a player. */
int vlcPlayerStop(PlayerSession* p);
float vlcPlayerGetPosition(PlayerSession* p);
/** Milliseconds played; -1 without a player. */
int64_t vlcPlayerGetTime(PlayerSession* p);
void vlcPlayerSetPosition(PlayerSession* p, float position);
/** libvlc_state_t of the player; -1 without one. */
int vlcPlayerGetState(PlayerSession* p);
/** 1 when the player can play its medium, 0 when not, -1 without a player. */
int vlcPlayerWillPlay(PlayerSession* p);
int vlcPlayerGetChapter(PlayerSession* p);
void vlcPlayerSetChapter(PlayerSession* p, int chapter);
void vlcPlayerNextChapter(PlayerSession* p);
void vlcPlayerPreviousChapter(PlayerSession* p);
int vlcPlayerGetTitle(PlayerSession* p);
void vlcPlayerSetTitle(PlayerSession* p, int title);
int vlcPlayerGetTitleCount(PlayerSession* p);
int vlcPlayerGetChapterCountForTitle(PlayerSession* p, int title);

// Events
void vlcAttach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
               libvlc_callback_t callback, void* user);
void vlcDetach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
               libvlc_callback_t callback, void* user);

// Audio
/** Mute state; 0 without a player. */
int vlcAudioGetMute(PlayerSession* p);
void vlcAudioSetMute(PlayerSession* p, int mute);
int vlcAudioGetVolume(PlayerSession* p);
/** 0 when libvlc took the volume, -1 when not (or without a player). */
int vlcAudioSetVolume(PlayerSession* p, int volume);
int vlcAudioSetTrack(PlayerSession* p, int track);

// Video and subtitles
void vlcVideoSetCallbacks(PlayerSession* p, libvlc_video_lock_cb lock,
                          libvlc_video_unlock_cb unlock, libvlc_video_display_cb display,
                          void* user);
void vlcVideoSetFormat(PlayerSession* p, const char* chroma, unsigned width, unsigned height,
                       unsigned pitch);
void vlcVideoSetFormatCallbacks(PlayerSession* p, libvlc_video_format_cb setup,
                                libvlc_video_cleanup_cb cleanup);
/** Size of the first video track the media's demuxer reported, into
 *  *width, *height; false (zeros) when there is none yet. Only reads the
 *  media's track list, so libvlc's own threads may call it (the picture
 *  format callback does). */
bool vlcMediaVideoTrackSize(libvlc_media_t* media, unsigned* width, unsigned* height);
/** Size of video track 0 into *width, *height; false (zeros) when unknown. */
bool vlcVideoGetSize(PlayerSession* p, unsigned* width, unsigned* height);
int vlcVideoGetSpuCount(PlayerSession* p);
libvlc_track_description_t* vlcVideoGetSpuDescription(PlayerSession* p);
int vlcVideoGetSpu(PlayerSession* p);
int vlcVideoSetSpu(PlayerSession* p, int id);
