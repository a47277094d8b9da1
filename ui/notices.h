// Notice lists: a few timed lines of text drawn over a page until they
// expire. The status list (UiToolkit::statusNotices) carries every message the
// program reports to the user; the media controls keep a second list for
// track banners. Any thread posts; the main loop draws from a private copy,
// so posting threads never wait for the display.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

struct PlatMutex;

constexpr int kNoticeTextLength = 2081;  // longer texts are cut
constexpr int kNoticeMaxLines = 20;
constexpr int kStatusNoticeMs = 10000;
constexpr int kNoticeLineStep = 16;  // pixels from one drawn line to the next

struct NoticeLine {
    char text[kNoticeTextLength + 7];  // always terminated
    uint64_t expiry;                   // nowMs after which the line is gone
};

struct NoticeList {
    NoticeLine lines[kNoticeMaxLines];  // oldest first; only lineCount used
    int32_t lineCount;
    PlatMutex* lock;  // guards the whole record
    int32_t style;    // bit 0 set: centred captions; clear: left on a shaded box
    int32_t pending;  // 1 while a line may still be unexpired (atomic word)
};

/** A zero-filled list of lineCount (1..20) lines with its own lock, or null
 *  when memory is short or the count is out of range. */
NoticeList* noticeListNew(int lineCount, int style);
/** Waits for the list's lock, then frees the list; null is ignored. */
void noticeListFree(NoticeList* list);

/** Drops the oldest line and appends `text` as the newest with `expiry`.
 *  The caller holds the list's lock; this releases it. */
void noticePush(NoticeList* list, const char* text, uint64_t expiry);
/** Takes the list's lock (no time limit) and pushes the line. A null list
 *  or text does nothing. Any thread. */
void noticePost(NoticeList* list, const char* text, uint64_t expiry);

/** Posts a printf-style message to the status list for 10 seconds. An empty
 *  or failed format posts nothing; without a status list nothing happens.
 *  Any thread. */
void postStatus(UiToolkit* ui, const char* format, ...) __attribute__((format(printf, 2, 3)));

/** Draws one line as the status list draws its lines, at (x, y), going on
 *  in the rows below when it is wider than the frame. Returns the y below
 *  it. Main thread, under renderMutex. */
int noticeDrawLine(UiToolkit* ui, Frame* frame, const char* text, int x, int y);

/** True when the list exists and may hold an unexpired line. Read without
 *  the lock, so drawing is skipped cheaply while nothing is posted. */
bool noticePending(const NoticeList* list);

/** Draws the list's unexpired lines, oldest first, from (x, y) down, 16
 *  pixels apart. Clears `pending` when every line has expired (by the main
 *  loop's lastFrameTime). Returns true when at least one line was drawn;
 *  false for a null list. Main thread, under renderMutex. */
bool noticeDraw(UiToolkit* ui, Frame* frame, NoticeList* list, int x, int y);
