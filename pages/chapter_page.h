// Page 8, "Chapter": the chapters of one title in columns; a touch on a
// chapter plays it, two arrows step through the titles. The titles and
// chapters come from the stream information (media/stream_info.h), which
// the media controls also read for their chapter marks.
#pragma once

#include "core/app_state.h"

enum : int32_t {
    kChapterPreviousTitle = 0,
    kChapterNextTitle = 1,
};

struct ChapterRect {
    int32_t x1, y1, x2, y2;
};

struct ChapterData {
    int32_t rowHeight;
    int32_t x1, y1, x2, y2;  // the chapter list
    ChapterRect rows[101];   // hit areas of the drawn rows
    int32_t touchedChapter;  // last chapter row pressed, -1 none
    uint32_t lastGesture;
};

/** Presses closer together than this are bounces. */
constexpr int kChapterMinInterval = 100;

int32_t chapterPageOpen(AppState* state, Frame* frame, void* data);
int32_t chapterPageClose(AppState* state, Frame* frame, void* data);
void chapterPageRender(AppState* state, Frame* frame, void* data);
int32_t chapterPageInput(InputEvent* event, int32_t kind, void* context);

/** Rows per column and column width of a list of n chapters. */
void chapterLayout(const ChapterData* data, int n, int* rows, int* columnWidth);
