/*
 * Shows the chapters of one title in a panel, with two buttons that step through the titles, and
 * plays the chapter whose row is pressed. Opening fixes the panel's geometry from the frame; each
 * full render then records the rectangle of every row it draws, and the input handler tests
 * presses against those. The title shown is kept apart from the one playing, so titles can be
 * looked through first. It counts from 1, while the title numbers given to the player count from
 * 0.
 */
#include "pages/chapter_page.h"

#include <algorithm>
#include <cstdio>

#include "core/pages.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "pages/stream_pages.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
enum : int { kColourCurrent, kColourOther, kColourBack, kColourFrame, kColourCounter };

const StreamButton kButtons[] = {
    {kChapterPreviousTitle, "left.png", "lefthl.png", true, 0},
    {kChapterNextTitle, "right.png", "righthl.png", true, 0},
};

ChapterData* chapterData(AppState* state) {
    return static_cast<ChapterData*>(pageData(state, kPageChapter));
}

uint32_t colour(AppState* state, int index) {
    return swatchColour(&state->ui, kPageChapter, index);
}

// The next-title button sits 16 pixels past the right edge of the previous-title one, so that one
// must already have its position.
void placeButton(ControlList* list, Control* c, int32_t id, int W, int H) {
    (void)W;
    (void)H;
    if (id == kChapterPreviousTitle)
        moveControl(c, 9, 18);
    else
        moveControl(c, controlRight(list, kChapterPreviousTitle) + 16, 18);
}

// Steps the shown title; a title without chapters plays at once, since the
// page would have nothing to offer for it.
int titleHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    ChapterState* chapters = &streamInfoOf(state)->chapters;
    const int titles = chapters->titleCount.load();
    if (titles == 0) return 0;
    const int shown = chapters->shownTitle.load();
    // a is the zero-based title to show, held within the list: with 5 titles and title 3 shown,
    // previous gives 1 and next min(5, 4) - 1 = 3, stored below as titles 2 and 4. At either end
    // the same title is taken again.
    const int a =
        id == kChapterPreviousTitle ? std::max(shown - 2, 0) : std::min(titles, shown + 1) - 1;
    chapters->shownTitle.store(a + 1);
    ChapterData* data = chapterData(state);
    if (data != nullptr) data->touchedChapter = -1;
    const int count = vlcPlayerGetChapterCountForTitle(state->player, a);
    if (count <= kMaxChapters) {
        // A negative count is stored as 0 but, unlike a true 0, does not switch the player to the
        // title.
        chapters->chapterCount.store(count < 0 ? 0 : count);
        if (count == 0) vlcPlayerSetTitle(state->player, a);
    } else {
        chapters->chapterCount.store(kMaxChapters);
    }
    return 0;
}

// One chapter row at (x, y); a name wider than the column shows its end.
ChapterRect drawRow(AppState* state, Frame* frame, int x, int y, int limit, const char* name,
                    int number, uint32_t text) {
    PixLib* lib = state->display.handle;
    lSetForegroundColour(lib, text);
    lSetBackgroundColour(lib, colour(state, kColourBack));
    Frame* image = nullptr;
    if (name != nullptr) {
        while (*name == ' ') ++name;
        image = lNewString(lib, frame->format, 0, kPixFontList, "%s", name);
    } else {
        image = lNewString(lib, frame->format, 0, kPixFontList, "%s %i", "Chapter", number);
    }
    // The rectangle starts empty, its right and bottom before its left and top, so a row whose
    // image could not be made is never hit.
    ChapterRect rect{x, y, x - 1, y - 1};
    if (image == nullptr) return rect;
    // With a limit of 150 and an image 200 wide, 151 columns are copied, from source column 49 on,
    // which drops the start of the name.
    const int width = std::min(image->width, limit + 1);
    lCopyAreaEx(image, frame, x, y, image->width - width, 0, image->width - 1, image->height - 1, 1,
                1, kPixCopyBlend);
    rect.x2 = x + width - 1;
    rect.y2 = y + image->height - 1;
    lDeleteFrame(image);
    return rect;
}

void drawHeading(AppState* state, Frame* frame, const ChapterData* data,
                 const ChapterState* chapters) {
    const int shown = chapters->shownTitle.load();
    const int index = shown - 1;
    lSetForegroundColour(state->display.handle, colour(state, kColourCounter));
    if (index >= 0 && index < chapters->titleListCount && chapters->titles[index].name != nullptr &&
        chapters->titles[index].name[0] != '\0') {
        lPrintf(frame, data->x1 + 77, data->y1 + 1, kPixFontList, 0, "%i: %s", shown,
                chapters->titles[index].name);
    } else {
        lPrintf(frame, data->x1 + 80, data->y1 + 1, kPixFontList, 0, "Title %i/%i", shown,
                chapters->titleCount.load());
    }
}
}  // namespace

// The n chapters share n / rows + 1 columns. With the geometry chapterPageOpen sets for a 480 by
// 272 frame, rows is (256 - 15 - 18 - 5) / 18 = 12, and 30 chapters get 30 / 12 + 1 = 3 columns of
// 467 / 3 = 155 pixels.
void chapterLayout(const ChapterData* data, int n, int* rows, int* columnWidth) {
    *rows = static_cast<int>(static_cast<float>(data->y2 - data->y1 - data->rowHeight - 5) /
                             static_cast<float>(data->rowHeight));
    // A panel too low for one row would give 0 or less, and the row count is a divisor on the next
    // line.
    if (*rows < 1) *rows = 1;
    *columnWidth = (data->x2 - data->x1) / (n / *rows + 1);
}

int32_t chapterPageOpen(AppState* state, Frame* frame, void* data) {
    ChapterData* d = static_cast<ChapterData*>(data);
    d->rowHeight = 18;
    d->x1 = 6;
    d->y1 = 15;
    d->x2 = frame->width - 7;
    d->y2 = frame->height - 16;
    d->touchedChapter = -1;
    // Empty rectangles keep a press that comes before the first drawing from hitting a row.
    for (ChapterRect& r : d->rows) r = ChapterRect{0, 0, -1, -1};
    return streamPageControls(state, kPageChapter, 2, kButtons, 2, titleHandler, placeButton,
                              frame) != nullptr
               ? 1
               : 0;
}

int32_t chapterPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageChapter);
    return 1;
}

void chapterPageRender(AppState* state, Frame* frame, void* data) {
    ChapterData* d = static_cast<ChapterData*>(data);
    ChapterState* chapters = &streamInfoOf(state)->chapters;
    const int chapterCount = chapters->chapterCount.load();
    if (chapterCount == 0) return;
    ControlList* list = controlListOf(&state->ui, kPageChapter);
    const int titleCount = chapters->titleCount.load();
    showListControl(list, kChapterPreviousTitle, titleCount >= 2);
    showListControl(list, kChapterNextTitle, titleCount >= 2);

    darkenRect(frame, d->x1, d->y1, d->x2, d->y2);
    lDrawRectangle(frame, d->x1 - 1, d->y1 - 1, d->x2 + 1, d->y2 + 1, colour(state, kColourFrame));
    streamPageDrawControls(state, frame, list);

    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetForegroundColour(lib, colour(state, kColourCounter));
    lSetBackgroundColour(lib, 0);
    Frame* counter = lNewString(lib, frame->format, 0, kPixFontList, "[%i of %i] ",
                                chapters->currentChapter.load() + 1, chapterCount);
    if (counter != nullptr) {
        blendImage(counter, frame, d->x2 - counter->width + 1, d->y1, counter->width - 1,
                   counter->height - 1);
        lDeleteFrame(counter);
    }
    if (chapters->titleListCount <= 0 || chapters->titles == nullptr) return;
    drawHeading(state, frame, d, chapters);
    if (titleCount <= 0) {
        lPrintf(frame, d->x1 + 10, d->y1 + d->rowHeight + 4, kPixFontList, 0, "<no media>");
        d->touchedChapter = -1;
        return;
    }
    const int m = chapters->shownTitle.load() - 1;
    if (m < 0 || m >= chapters->titleListCount) return;
    const TitleInfo& title = chapters->titles[m];
    const int n = std::min(title.chapterCount, kMaxChapters);
    if (n <= 0) return;
    int rows = 1, columnWidth = 0;
    chapterLayout(d, n, &rows, &columnWidth);
    const int current = chapters->currentChapter.load();
    // The chapter index alone is not enough: the same row of another title would be marked as
    // current while that title is only being looked at.
    const bool playingTitle = m == chapters->currentTitle.load();
    int x = d->x1;
    int y = d->y1 + 4;
    for (int i = 0; i < n; ++i) {
        // The step comes before the drawing, so the first row lands at y1 + 4 + 19, under the
        // heading.
        y += d->rowHeight + 1;
        const uint32_t text =
            colour(state, i == current && playingTitle ? kColourCurrent : kColourOther);
        d->rows[i] =
            drawRow(state, frame, x + 3, y, columnWidth - 5, title.chapters[i].name, i + 1, text);
        // The row that reaches the limit is already drawn; the next one opens a new column. With
        // y1 = 15 and 12 rows the limit is 231: the eleventh row is at 228, the twelfth at 247,
        // and then x moves on.
        if (y >= d->y1 + rows * d->rowHeight) {
            y = d->y1 + 4;
            x += columnWidth;
        }
    }
}

// A press is tried on the rows first, then on the buttons; one elsewhere in the panel is
// swallowed, and one outside it leaves the page, the only case that returns -1.
int32_t chapterPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    ChapterData* d = chapterData(state);
    if (d == nullptr || !streamPageTakePress(event, kind, kChapterMinInterval, &d->lastGesture))
        return 0;
    ChapterState* chapters = &streamInfoOf(state)->chapters;
    const int count = std::min(chapters->chapterCount.load(), kMaxChapters);
    for (int i = 0; i < count; ++i) {
        const ChapterRect& r = d->rows[i];
        if (event->x >= r.x1 && event->x <= r.x2 && event->y >= r.y1 && event->y <= r.y2) {
            d->touchedChapter = i;
            playerSetChapter(state->player, chapters->shownTitle.load() - 1, i);
            return 0;
        }
    }
    if (dispatchToControls(controlListOf(&state->ui, kPageChapter), &state->ui, event, kind))
        return 0;
    if (event->x >= d->x1 && event->x <= d->x2 && event->y >= d->y1 && event->y <= d->y2) return 0;
    goBack(state);
    return -1;
}
