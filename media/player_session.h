// The player session: the one libvlc instance, the medium being played, its
// media player, and what the program mirrors of them for the pages (play
// state, position, length, volume, subtitle tracks).
//
// Threads: the transport operations run on the main thread (deferred
// actions) and the input thread (page buttons); onMediaEvent runs on
// libvlc's threads. The fields the event handler writes are atomic words, so
// every reader sees a whole value. The handles are guarded by the session's
// own lock: every libvlc operation holds it, and opening a new medium holds
// it throughout, so a button on the input thread can never reach a player
// the main thread is releasing. libvlc's own threads never take it.
#pragma once

#include <atomic>
#include <cstdint>

#include <vlc/vlc.h>

#include "core/play_state.h"
#include "media/stream_info.h"

struct AppState;
struct PlatMutex;

/** Room for the text that names a failed track on the media controls. */
constexpr int kFailureTextSize = 320;

struct PlayerSession {
    libvlc_instance_t* instance;           // created once at start-up
    libvlc_media_t* media;                 // medium of the current track, or null
    libvlc_media_player_t* mediaPlayer;    // player made from `media`, or null
    libvlc_event_manager_t* playerEvents;  // of mediaPlayer while subscribed
    libvlc_event_manager_t* mediaEvents;   // of media while subscribed
    std::atomic<int64_t> lengthSec;        // from the medium's duration event
    libvlc_track_description_t* spuList;   // subtitle tracks (stream information)
    int32_t spuCount;
    int32_t spuCurrent;                // id of the shown subtitle track, -1 none
    std::atomic<int32_t> volume;       // last volume read back, 0..100; -1 while muted
    std::atomic<float> position;       // 0.0 .. 1.0
    std::atomic<int32_t> playState;    // PlayState
    std::atomic<int32_t> ended;        // the track reached its end or failed
    std::atomic<int32_t> mediaReady;   // will-play answer of the last open
    int32_t instanceRefs;              // 1 while this record owns `instance`
    int32_t videoWidth, videoHeight;   // decoded picture size asked of libvlc
    std::atomic<int32_t> sourceWidth;  // the stream's own picture size, 0 unknown
    std::atomic<int32_t> sourceHeight;
    int32_t framePixelFormat;  // display-library format of the video frames

    // Kept by this program beyond the record above.
    std::atomic<int32_t> refusedCalls;  // libvlc calls refused on a libvlc thread
    int32_t visualNotice;               // visualisation last reported as missing, 0 none
    std::atomic<int32_t> visualActive;  // the open audio track draws a visualisation
    // Of the current medium, reset when it is opened: libvlc 3 says "parsed"
    // twice per medium, and its banner is shown once; a medium that ends
    // without any stream (or sub-item) was not playable at all.
    std::atomic<bool> bannerShown;
    std::atomic<int32_t> streamsSeen;
    AppState* eventUser;           // user data of the event subscriptions
    StreamInfo info;               // titles, chapters, streams and audio tracks (refreshStreamInfo)
    std::atomic<int64_t> cueAtMs;  // the next open starts paused here; -1 plays
    // The place a cued medium waits at, in ms, until libvlc reports a
    // position of its own (it says 0 for a medium that has not played yet);
    // -1 once it does and for media opened without a cue.
    std::atomic<int64_t> cuedMs;
    // A track that fails is passed over, a video's too; when nothing is left
    // to play the media controls say which one failed.
    std::atomic<bool> trackFailed;        // set by the error event, taken by trackEnded
    std::atomic<int32_t> failuresInARow;  // failed tracks passed over since the user chose one
    std::atomic<bool> openPassesOver;     // the next open passes a failed track over
    std::atomic<bool> failureShown;       // failureText is shown; the next open clears it
    char failureText[kFailureTextSize];   // written and read on the main thread only
    struct SleepTimer* sleepTimer;        // owned by start-up; null without one
    PlatMutex* lock;  // guards the handles (recursive); made by playerStart, null for
                      // the metadata worker's records
};

/** A new session with the start-up defaults (playerSessionReset), or null
 *  when memory is short. Freed with playerSessionFree after playerShutdown. */
PlayerSession* playerSessionNew();
void playerSessionFree(PlayerSession* player);

/** Clears the session and applies the start-up defaults: volume 50, a 320 x
 *  240 picture in format 6, no subtitle (-1), stopped. Handles become null
 *  without being released; the lock stays as it is. */
void playerSessionReset(PlayerSession* player);

// ---------------------------------------------------------------------------
// Start-up and shutdown

/** Environment variable whose blank-separated words are added to the
 *  instance's arguments (tests use "--aout=adummy"). */
constexpr const char* kVlcArgsVariable = "QUORBEL_VLC_ARGS";

/** Start-up: resets the session and creates the libvlc instance (user agent
 *  "Quorbel"), counting it in instanceRefs. Returns 1 when the instance
 *  exists; 0 when libvlc could not start (the program runs on, every open
 *  then fails). */
int playerStart(PlayerSession* player);
/** Forgets the event subscriptions, releases the media player and the
 *  medium (each when set) and clears mediaReady. Never call it on a libvlc
 *  thread. */
void playerRelease(PlayerSession* player);
/** Once only (instanceRefs): playerRelease, then releases the instance and
 *  frees the session's lock. A second call does nothing. */
void playerShutdown(PlayerSession* player);

/** Shutdown (stopRunning in app/lifecycle.cpp): when a track is loaded, stops it, clears the play
 * state and the ended flag, and releases the medium. */
void playerStopForExit(AppState* state);

// ---------------------------------------------------------------------------
// Transport: each holds the session's lock while it drives libvlc. Main or
// input thread, never a libvlc thread.

/** Resumes from Paused; from any other state (or once ended) restarts the
 *  current medium from its beginning. */
void playerPlay(PlayerSession* player);
/** Playing -> Paused; Paused -> Playing (restarting when it had ended).
 *  Other states: nothing. kActionTogglePause and the pause/play button. */
void playerTogglePause(PlayerSession* player);
/** Stops the medium; the state becomes Stopped, ended 0. Blocks until
 *  libvlc's input thread ended. */
void playerStop(PlayerSession* player);
/** Only while a track is loaded: sets the volume clamped to 0..100, reads it
 *  back, mutes at 0. Returns the resulting `volume` (-1 muted); while
 *  stopped nothing is sent and the stored volume is returned. */
int playerSetVolume(PlayerSession* player, int volume);
/** playerSetVolume(volume + step), then shows the Primary media control page
 *  (restarting its auto-hide). Returns the resulting volume. */
int playerStepVolume(AppState* state, int step);
/** Moves playback to `position` (0.0..1.0 of the length, clamped) while a
 *  track is loaded. Returns 1 when a position was sent. A cued medium then
 *  waits at the new place. */
int playerSeek(PlayerSession* player, float position);
/** The play position libvlc reports now (0.0 when nothing plays); for a
 *  cued medium that libvlc still reports at 0, the place it waits at. */
float playerGetPosition(PlayerSession* player);
/** The play time libvlc reports now in milliseconds, -1 when nothing is
 *  loaded; for a cued medium that libvlc still reports at 0, the place it
 *  waits at. */
int64_t playerGetTimeMs(PlayerSession* player);
/** Makes the next open start paused at `ms` instead of playing from the
 *  start; a negative `ms` takes that back. */
void playerCueNextOpen(PlayerSession* player, int64_t ms);

// ---------------------------------------------------------------------------
// Events

/** Subscribes onMediaEvent (user data: state) to the player events 256..271
 *  and 273 and the media events 0, 1, 2, 3 and 5. Done after every open. */
void playerAttachEvents(PlayerSession* player, AppState* state);
/** Removes those subscriptions (waiting for a running callback) and forgets
 *  both event managers. A null state means the one given when attaching. */
void playerDetachEvents(PlayerSession* player, AppState* state);
/** libvlc's event callback; user data is the AppState. Runs on libvlc's
 *  threads: it only mirrors state, arms deferred actions, posts notices and
 *  stores tags, and never stops, plays or releases anything. */
void onMediaEvent(const libvlc_event_t* event, void* state);
