#include "core/frame_background.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/console_state.h"
#include "core/pages.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/notices.h"
#include "ui/picture_cache.h"
#include "ui/swatch.h"

namespace {
// The frame-rate figure's colours in the media control page's swatch block.
enum : int {
    kSwatchFrameRate = 8,
    kSwatchFrameRateShade = 9,
};

bool drawsPage(const PageRecord& rec, PageId id) {
    return id != kPageNone && rec.inUse && rec.id == id && (rec.renderFlags.load() & kCbCallable) &&
           rec.render != nullptr;
}

void renderPages(AppState* state, PageId id, Frame* frame) {
    for (PageRecord& rec : state->pages) {
        if (drawsPage(rec, id)) rec.render(state, frame, rec.renderData);
    }
}

// What the background and the two pages would draw this turn; unknown when
// one of them cannot tell.
void turnKey(AppState* state, const Frame* frame, PageId page, PageId overlay, PictureKey* key) {
    pictureKeyStart(key);
    pictureKeyAddPair(key, frame->width, frame->height);
    pictureKeyAddPair(key, page, overlay);
    pictureKeyAdd(key, state->ui.imageGeneration);
    if (state->media.backgroundKey == nullptr) {
        pictureKeyUnknown(key);
        return;
    }
    state->media.backgroundKey(state, frame, key);
    for (PageId id : {page, overlay}) {
        for (PageRecord& rec : state->pages) {
            if (!drawsPage(rec, id)) continue;
            if (rec.pictureKey == nullptr) {
                pictureKeyUnknown(key);
                return;
            }
            rec.pictureKey(state, frame, rec.renderData, key);
            if (!key->known) return;
        }
    }
}
// The measured frame rate in the top right corner: eight frames over the
// time the last eight turns took.
void drawFrameRate(AppState* state, Frame* frame) {
    float sum = 0;
    for (float interval : state->loop.frameIntervals) sum += interval;
    if (sum <= 0) return;  // no turn measured yet
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 8000.0f / sum);
    PixLib* lib = frame->lib;
    const uint32_t foreground = lGetForegroundColour(lib);
    const int encoding = lGetCharacterEncoding(lib);
    lSetCharacterEncoding(lib, kPixEncodingLatin1);
    setTextShade(lib, swatchColour(&state->ui, kPagePrimaryControl, kSwatchFrameRateShade));
    lSetForegroundColour(lib, swatchColour(&state->ui, kPagePrimaryControl, kSwatchFrameRate));
    lPrintf(frame, frame->width - 30, 2, kPixFontList, 0, "%s", text);
    clearTextEffect(lib);
    lSetCharacterEncoding(lib, encoding);
    lSetForegroundColour(lib, foreground);
}

// The figures drawn over the pages: only the hooked cursor can be told by
// words; notices, the console's line and the frame rate change with time.
void figuresKey(AppState* state, PictureKey* key) {
    if (noticePending(state->ui.statusNotices) || state->showFps != 0 ||
        (state->console.draw != nullptr && consoleIsOpen(state) &&
         currentPage(state) != kPageTetris)) {
        pictureKeyUnknown(key);
        return;
    }
    const int32_t mode = state->cursor.mode.load();
    pictureKeyAddPair(key, mode, state->pageImages.cursor);
    if (mode != 0) pictureKeyAddPair(key, state->cursor.x.load(), state->cursor.y.load());
}

// Notes what the frame holds after this turn, or forgets it.
void noteShown(AppState* state, const PictureKey* key) {
    if (key == nullptr || !key->known) {
        if (state->display.shownKey != nullptr) pictureKeyUnknown(state->display.shownKey);
        return;
    }
    if (state->display.shownKey == nullptr) state->display.shownKey = new (std::nothrow) PictureKey;
    if (state->display.shownKey != nullptr) *state->display.shownKey = *key;
}
}  // namespace

void frameForgetShown(AppState* state) {
    noteShown(state, nullptr);
}

void frameDrawBackground(AppState* state, Frame* frame) {
    if (state->media.drawBackground != nullptr) state->media.drawBackground(state, frame);
}

void frameDrawConsoleAndNotices(AppState* state, Frame* frame, bool console) {
    // The status lines, which answer the console's commands, go below its
    // line box while it is shown, clear of its count badges.
    int noticesTop = 2;
    if (console && state->console.draw != nullptr)
        noticesTop = state->console.draw(state, frame) + 4;
    // Status notices go over every page until they expire.
    NoticeList* notices = state->ui.statusNotices;
    if (noticePending(notices)) noticeDraw(&state->ui, frame, notices, 2, noticesTop);
}

void frameDrawFigures(AppState* state, Frame* frame) {
    // The console's line while it takes the keyboard; Tetris takes the keys
    // for itself and shows no line.
    frameDrawConsoleAndNotices(state, frame,
                               consoleIsOpen(state) && currentPage(state) != kPageTetris);
    if (state->showFps != 0) drawFrameRate(state, frame);
    // Without a skin the pages draw next to nothing: the panel says why.
    char missing[512];
    if (uiMissingSkinFolder(missing, sizeof missing)) {
        const int y = frame->height / 2 - kNoticeLineStep;
        const int below = noticeDrawLine(&state->ui, frame, "the skin folder is missing:", 2, y);
        noticeDrawLine(&state->ui, frame, missing, 2, below);
    }
    // What the start-up load has read so far, at the foot of the panel.
    const int32_t phase = state->startup.phase.load();
    if (phase != kStartupLoadNone) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: %d tracks",
                      phase == kStartupLoadLibrary ? "loading the library" : "loading",
                      static_cast<int>(state->startup.tracks.load()));
        noticeDrawLine(&state->ui, frame, text, 2, frame->height - 2 - kNoticeLineStep);
    }
    // The hooked pointer goes over everything; its tip is 6 px in, 2 px down.
    if (state->cursor.mode.load() != 0) {
        const Frame* cursor = findImage(&state->ui, state->pageImages.cursor);
        if (cursor != nullptr)
            blendImage(cursor, frame, state->cursor.x.load() - 6, state->cursor.y.load() - 2,
                       cursor->width - 1, cursor->height - 1);
    }
}

bool frameRender(AppState* state, Frame* frame) {
    const PageId page = currentPage(state);
    const PageId overlay = currentOverlay(state);
    // The whole turn: the pages' key, then the figures and the frame drawn
    // into, in one key (an unchanged turn copies no key).
    PictureKey whole;
    turnKey(state, frame, page, overlay, &whole);
    const int pageWords = whole.count;
    const bool pagesKnown = whole.known;
    if (whole.known) {
        figuresKey(state, &whole);
        pictureKeyAdd(&whole, reinterpret_cast<uintptr_t>(frame));
        pictureKeyAdd(&whole, reinterpret_cast<uintptr_t>(frame->pixels));
    }
    // Nothing changed: the frame already holds this picture.
    if (state->display.shownKey != nullptr && pictureKeySame(whole, *state->display.shownKey))
        return false;
    // The pages' key alone, which the turn's picture is kept under.
    PictureKey before = whole;
    before.count = pageWords;
    before.known = pagesKnown;
    if (before.known && state->display.turnPicture == nullptr)
        state->display.turnPicture = pictureCacheNew();
    bool kept = true;
    if (!pictureCacheReplay(state->display.turnPicture, frame, before)) {
        frameDrawBackground(state, frame);
        renderPages(state, page, frame);
        renderPages(state, overlay, frame);
        // A tap on the input thread may have changed a page while it drew
        // (an effect started, a page switched): only a picture whose key
        // held all along is kept.
        kept = false;
        if (before.known) {
            PictureKey after;
            turnKey(state, frame, currentPage(state), currentOverlay(state), &after);
            kept = pictureKeySame(before, after);
            if (kept)
                pictureCacheKeep(state->display.turnPicture, frame, before);
            else
                pictureCacheClear(state->display.turnPicture);
        }
    }
    frameDrawFigures(state, frame);
    noteShown(state, kept ? &whole : nullptr);
    return true;
}
