/*
 * Keeps short timed messages in fixed-size lists and draws them over a frame until they expire. A
 * posted text is written into its list under the list's lock, with the newest line last, and
 * raises an atomic flag that can be read without the lock. Drawing copies the whole list under
 * that lock, recomputes the flag, then releases it and draws from the copy, so slow text rendering
 * does not hold up a poster. Boxed lines are split into rows by measured width, and each row moves
 * the next one down by a fixed step.
 */
#include "ui/notices.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
// The notice colours live in the media control page's block of the swatch.
constexpr int kTextColour = 2;
constexpr int kBackColour = 3;
constexpr uint32_t kHaloColour = 0x502000a0u;
constexpr int kNoticeFont = kPixFontList;

// The comparison is strict: a line with expiry 15000 is drawn at frame time 14999 and gone at
// 15000.
bool unexpired(const NoticeLine& line, float lastFrameTime) {
    return static_cast<double>(line.expiry) > static_cast<double>(lastFrameTime);
}

// The skin's notice colours; white on black when there is no swatch (no
// skin), so that the notices still read.
void noticeColours(const UiToolkit* ui, uint32_t* text, uint32_t* back) {
    *text = swatchColour(ui, kPagePrimaryControl, kTextColour);
    *back = swatchColour(ui, kPagePrimaryControl, kBackColour);
    // The top byte is masked off, so two blacks count as unset whatever it holds; one non-black
    // colour is enough to keep the skin's pair.
    if ((*text & 0xFFFFFFu) == 0 && (*back & 0xFFFFFFu) == 0) {
        *text = 0xFFFFFFFFu;
        *back = 0xFF000000u;
    }
}

// One line left-aligned on a shaded box: the text image carries the notice
// background, blended over the softened frame.
void drawBoxedLine(PixLib* lib, Frame* frame, const char* text, int x, int y) {
    Frame* line = lNewString(lib, frame->format, 2, kNoticeFont, " %s", text);
    if (line == nullptr) return;
    shadeRect(frame, x, y, x + line->width, y + line->height - 1, 2);
    blendImage(line, frame, x, y, line->width - 1, line->height - 1);
    lDeleteFrame(line);
}
}  // namespace

NoticeList* noticeListNew(int lineCount, int style) {
    // These bounds keep index lineCount - 1 inside the fixed array, which noticePush relies on
    // without checking.
    if (lineCount < 1 || lineCount > kNoticeMaxLines) return nullptr;
    // Zero filling leaves each line with empty text and expiry 0, so an unused line counts as
    // expired and is not drawn.
    NoticeList* list = static_cast<NoticeList*>(std::calloc(1, sizeof(NoticeList)));
    if (list == nullptr) return nullptr;
    list->lock = mutexCreate();
    if (list->lock == nullptr) {
        std::free(list);
        return nullptr;
    }
    list->lineCount = lineCount;
    list->style = style;
    return list;
}

// No thread may start a new post once this runs, since the lock and the list both go away here.
void noticeListFree(NoticeList* list) {
    if (list == nullptr) return;
    // A poster still inside the list finishes first.
    if (mutexLock(list->lock)) mutexUnlock(list->lock);
    mutexFree(list->lock);
    std::free(list);
}

void noticePush(NoticeList* list, const char* text, uint64_t expiry) {
    const int n = list->lineCount;
    std::memmove(&list->lines[0], &list->lines[1], sizeof(NoticeLine) * (n - 1));
    NoticeLine& newest = list->lines[n - 1];
    std::memset(newest.text, 0, sizeof newest.text);
    // strncpy adds no terminator when it cuts a long text; the 7 spare bytes zeroed above end the
    // string.
    std::strncpy(newest.text, text, kNoticeTextLength);
    newest.expiry = expiry;
    // Set while the lock is still held, so noticeDraw cannot recompute the flag between the new
    // line and this store and clear it wrongly.
    __atomic_store_n(&list->pending, 1, __ATOMIC_RELEASE);
    mutexUnlock(list->lock);
}

void noticePost(NoticeList* list, const char* text, uint64_t expiry) {
    if (list == nullptr || text == nullptr) return;
    if (!mutexLock(list->lock)) return;
    // There is no unlock here because noticePush releases the lock.
    noticePush(list, text, expiry);
}

void postStatus(UiToolkit* ui, const char* format, ...) {
    if (ui == nullptr || ui->statusNotices == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call below uses up args, so the formatting call needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length <= 0) {
        va_end(again);
        return;
    }
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (text != nullptr) std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    if (text == nullptr) return;
    const float expiry =
        static_cast<float>(ui->host.nowMs(ui->host.context)) + static_cast<float>(kStatusNoticeMs);
    noticePost(ui->statusNotices, text, static_cast<uint64_t>(expiry));
    std::free(text);
}

namespace {
// How wide a line is drawn on its box.
int boxedWidth(PixLib* lib, const std::string& text) {
    int w = 0, h = 0;
    // Uses the same leading space, font and format as drawBoxedLine, so the measured width is that
    // of the drawn row. A failed measurement gives 0, which counts as fitting and leaves the text
    // unsplit.
    if (!lGetTextMetrics(lib, kNoticeFont, 2, &w, &h, " %s", text.c_str())) return 0;
    return w;
}

// The rows a line takes in `room` pixels: as many words to a row as fit, a
// word wider than a row cut between two characters.
std::vector<std::string> boxedRows(PixLib* lib, const char* text, int room) {
    std::vector<std::string> rows;
    std::string row;
    const std::string all = text;
    if (boxedWidth(lib, all) <= room) return {all};
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        std::string word = all.substr(at, end - at);
        // Steps over the space; after the last word this passes the end of the text and stops the
        // loop.
        at = end + 1;
        std::string longer = row.empty() ? word : row + " " + word;
        if (boxedWidth(lib, longer) <= room) {
            row = longer;
            continue;
        }
        if (!row.empty()) rows.push_back(row);
        row.clear();
        // A word wider than the row on its own: as much as fits, then on.
        while (boxedWidth(lib, word) > room) {
            size_t cut = 1;
            for (size_t next = 1; next <= word.size(); ++next) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so no cut is tried in
                // front of one. For the two bytes C3 A9, next = 1 is skipped and next = 2 is
                // measured.
                if (next < word.size() && (word[next] & 0xC0) == 0x80) continue;
                if (boxedWidth(lib, word.substr(0, next)) > room) break;
                cut = next;
            }
            rows.push_back(word.substr(0, cut));
            word = word.substr(cut);
        }
        // What is left of a cut word starts the next row, so the following words can still join
        // it.
        row = word;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}
}  // namespace

int noticeDrawLine(UiToolkit* ui, Frame* frame, const char* text, int x, int y) {
    if (frame == nullptr || text == nullptr) return y;
    PixLib* lib = frame->lib;
    uint32_t colour, back;
    noticeColours(ui, &colour, &back);
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetForegroundColour(lib, colour);
    lSetBackgroundColour(lib, back);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kHaloColour);
    lSetRenderEffect(lib, kPixEffectHalo);
    // With a frame 320 wide and x = 8, a row may be 303 wide; its box then ends at 311, 8 short of
    // the last column 319, matching the left margin.
    for (const std::string& row : boxedRows(lib, text, frame->width - 2 * x - 1)) {
        drawBoxedLine(lib, frame, row.c_str(), x, y);
        y += kNoticeLineStep;
    }
    // Only the effect is reset; the encoding, colours and halo attribute set above stay on the
    // library object.
    lSetRenderEffect(lib, kPixEffectNone);
    return y;
}

bool noticePending(const NoticeList* list) {
    // May still be true after the last line has expired, until noticeDraw next recomputes the
    // flag.
    return list != nullptr && __atomic_load_n(&list->pending, __ATOMIC_ACQUIRE) != 0;
}

bool noticeDraw(UiToolkit* ui, Frame* frame, NoticeList* list, int x, int y) {
    if (list == nullptr || frame == nullptr) return false;
    NoticeList* copy = static_cast<NoticeList*>(std::malloc(sizeof(NoticeList)));
    if (copy == nullptr) return false;
    if (!mutexLock(list->lock)) {
        std::free(copy);
        return false;
    }
    std::memcpy(copy, list, sizeof(NoticeList));
    // One reading of the time serves both the flag and the drawing below, so they agree on which
    // lines are live.
    const float now = ui->host.frameTime(ui->host.context);
    int pending = 0;
    for (int i = 0; i < list->lineCount; ++i) {
        if (unexpired(list->lines[i], now)) {
            pending = 1;
            break;
        }
    }
    __atomic_store_n(&list->pending, pending, __ATOMIC_RELEASE);
    mutexUnlock(list->lock);

    PixLib* lib = frame->lib;
    uint32_t text, back;
    noticeColours(ui, &text, &back);
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetForegroundColour(lib, text);
    lSetBackgroundColour(lib, back);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kHaloColour);
    lSetRenderEffect(lib, kPixEffectHalo);

    const int top = y;
    for (int i = 0; i < copy->lineCount; ++i) {
        const NoticeLine& line = copy->lines[i];
        if (!unexpired(line, now)) continue;
        // Captions are drawn whole, one step each; only the boxed style is split into rows.
        if (copy->style & 1) {
            drawCaption(frame, kNoticeFont, y, text, back, line.text);
            y += kNoticeLineStep;
            continue;
        }
        // A line wider than the panel goes on in the rows below, its box as
        // far from the right edge as from the left.
        for (const std::string& row : boxedRows(lib, line.text, frame->width - 2 * x - 1)) {
            drawBoxedLine(lib, frame, row.c_str(), x, y);
            y += kNoticeLineStep;
        }
    }

    lSetRenderEffect(lib, kPixEffectNone);
    std::free(copy);
    // Each drawn line or row advances y, so an unchanged y means nothing was drawn.
    return y != top;
}
