/*
 * Keeps subscribers in a fixed array of slots and calls the matching ones directly on the posting
 * thread. The small functions at the end each fill a note and hand it to notifyPost, which carries
 * out navigation before it walks the slots. A slot is free exactly while its handler is null.
 */
#include "core/notify.h"

#include "core/app_state.h"
#include "core/pages.h"

bool notifySubscribe(AppState* state, NotifyKind kind, NotifyFn handler, void* context) {
    if (handler == nullptr) return false;
    for (NotifySubscriber& s : state->notify.subscribers) {
        if (s.handler.load() != nullptr) continue;
        s.kind = kind;
        s.context = context;
        // Stored last, because a post on another thread that loads this handler then also sees the
        // kind and context written above.
        s.handler.store(handler);
        return true;
    }
    return false;
}

void notifyUnsubscribe(AppState* state, NotifyKind kind, NotifyFn handler, void* context) {
    for (NotifySubscriber& s : state->notify.subscribers) {
        if (s.handler.load() == handler && s.kind == kind && s.context == context) {
            // One matching slot is freed per call, so a handler subscribed twice needs two calls.
            s.handler.store(nullptr);
            return;
        }
    }
}

int notifyPost(AppState* state, const Notification& note) {
    if (note.kind == kNotifyShowPage) showPage(state, note.page);
    if (note.kind == kNotifyCloseOverlay) setOverlay(state, kPageNone);
    int called = 0;
    for (NotifySubscriber& s : state->notify.subscribers) {
        // Loaded once, so an unsubscribe after the null test cannot turn the call into one through
        // null.
        const NotifyFn handler = s.handler.load();
        if (handler == nullptr || s.kind != note.kind) continue;
        handler(state, note, s.context);
        ++called;
    }
    return called;
}

void notifyPlayingTrack(AppState* state, Playlist* playlist, int index) {
    // The note lives on this stack frame: handlers get a reference that ends with the post. Fields
    // not set stay zero.
    Notification note{};
    note.kind = kNotifyPlayingTrack;
    note.page = kPageNone;
    note.playlist = playlist;
    note.index = index;
    notifyPost(state, note);
}

void notifyShowPage(AppState* state, PageId page) {
    Notification note{};
    note.kind = kNotifyShowPage;
    note.page = page;
    notifyPost(state, note);
}

void notifyCloseOverlay(AppState* state) {
    Notification note{};
    note.kind = kNotifyCloseOverlay;
    note.page = kPageNone;
    notifyPost(state, note);
}

void notifyTrackDetails(AppState* state, Frame* frame) {
    Notification note{};
    note.kind = kNotifyTrackDetails;
    note.page = kPageNone;
    note.frame = frame;
    notifyPost(state, note);
}

void notifySeeked(AppState* state, int64_t positionMs, int64_t fromMs) {
    Notification note{};
    note.kind = kNotifySeeked;
    note.page = kPageNone;
    note.positionMs = positionMs;
    note.fromMs = fromMs;
    notifyPost(state, note);
}

void notifyPlayerState(AppState* state) {
    Notification note{};
    note.kind = kNotifyPlayerState;
    note.page = kPageNone;
    notifyPost(state, note);
}
