// The notification list: how the player tells the rest of the program what
// changed without knowing who listens. The media engine posts; pages (and
// anything above the core) subscribe in their open callback and unsubscribe
// in close. Navigation requests (show a page, close the overlay) are carried
// out by the core itself before the subscribers hear of them.
//
// Threads: posts come from the main thread, the input thread and libvlc's
// threads; handlers run on the posting thread and must not wait for the
// main loop. Subscribing happens while the pages open and close.
#pragma once

#include <atomic>
#include <cstdint>

#include "pixlane/pixlane.h"
#include "ui/page_ids.h"

struct AppState;
struct Playlist;

enum NotifyKind : int32_t {
    kNotifyPlayingTrack,  // the playing entry changed: playlist, index
    kNotifyShowPage,      // a page should be shown now: page
    kNotifyCloseOverlay,  // the overlay should close (the track failed or stopped)
    kNotifyTrackDetails,  // draw the playing track's details onto frame (no video picture)
    kNotifySeeked,        // playback jumped: to positionMs, or -1 when libvlc finds the place
    kNotifyPlayerState,   // the play state (playing, paused, stopped, ended) or the volume changed
    kNotifyKindCount
};

struct Notification {
    NotifyKind kind;
    PageId page;
    Playlist* playlist;
    int32_t index;
    Frame* frame;
    int64_t positionMs;  // kNotifySeeked: the new place in the track, -1 not known yet
    int64_t fromMs;      // kNotifySeeked: the place before the jump, -1 not known
};

using NotifyFn = void (*)(AppState* state, const Notification& note, void* context);

struct NotifySubscriber {
    std::atomic<NotifyFn> handler;  // null: a free slot
    void* context;
    NotifyKind kind;
};

constexpr int kNotifySubscriberCount = 16;

struct NotifyList {
    NotifySubscriber subscribers[kNotifySubscriberCount];
};

/** Adds `handler` for notifications of `kind`. Returns false when every slot
 *  is taken. */
bool notifySubscribe(AppState* state, NotifyKind kind, NotifyFn handler, void* context);
/** Removes the subscription made with these three; an unknown one is ignored. */
void notifyUnsubscribe(AppState* state, NotifyKind kind, NotifyFn handler, void* context);
/** Carries out a navigation request, then calls every subscriber of the
 *  note's kind in subscription order. Returns how many were called. */
int notifyPost(AppState* state, const Notification& note);

/** The player's notes in one call each. */
void notifyPlayingTrack(AppState* state, Playlist* playlist, int index);
void notifyShowPage(AppState* state, PageId page);
void notifyCloseOverlay(AppState* state);
void notifyTrackDetails(AppState* state, Frame* frame);
void notifySeeked(AppState* state, int64_t positionMs, int64_t fromMs);
void notifyPlayerState(AppState* state);
