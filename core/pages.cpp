/*
 * Holds the table of pages and the history of what is shown. registerPage fills a slot,
 * pagesOpenAll makes its callbacks callable, and pagesCloseAll closes the pages and frees the
 * slots. Navigation works on an array of page and overlay pairs whose last element is the current
 * one, guarded by historyMutex. The main loop and input dispatch read that pair to choose which
 * records to call.
 */
#include "core/pages.h"

#include <cstdlib>
#include <cstring>

#include "core/actions.h"
#include "core/console_state.h"
#include "core/page_policy.h"
#include "platform/platform.h"

int registerPage(AppState* state, const char* name, PageId id, PageOpenFn open, PageCloseFn close,
                 PageRenderFn render, Frame* frame, size_t dataSize, PageInputFn input,
                 void* inputContext) {
    if (name == nullptr) return 0;
    for (PageRecord& rec : state->pages) {
        if (rec.inUse) continue;
        void* data = nullptr;
        // A dataSize of 0 leaves the data null; otherwise the block starts zeroed. Both
        // allocations come before the first write to the record, so a failure leaves the slot
        // free.
        if (dataSize > 0) {
            data = std::calloc(1, dataSize);
            if (data == nullptr) return 0;
        }
        char* copy = strdup(name);
        if (copy == nullptr) {
            std::free(data);
            return 0;
        }
        rec.input = input;
        rec.inputContext = inputContext;
        // Enabled but not yet callable: rendering and input skip the page until pagesOpenAll has
        // opened it.
        rec.inputFlags = kCbEnabled;
        rec.render = render;
        rec.renderFrame = frame;
        rec.renderData = data;
        rec.renderFlags = kCbEnabled;
        rec.pictureKey = nullptr;
        rec.open = open;
        rec.openFrame = frame;
        rec.openData = data;
        rec.openFlags = kCbEnabled;
        rec.close = close;
        rec.closeFrame = frame;
        rec.closeData = data;
        rec.closeFlags = kCbEnabled;
        rec.id = id;
        rec.data = data;
        rec.name = copy;
        rec.inUse = 1;
        return 1;
    }
    return 0;
}

void setPagePictureKey(AppState* state, PageId id, PagePictureKeyFn pictureKey) {
    for (PageRecord& rec : state->pages) {
        // registerPage clears this field, so the key function has to be set after the page is
        // registered.
        if (rec.inUse && rec.id == id) rec.pictureKey = pictureKey;
    }
}

void* pageData(AppState* state, PageId id) {
    for (PageRecord& rec : state->pages) {
        if (rec.inUse && rec.id == id) return rec.data;
    }
    return nullptr;
}

bool pageIsOpen(AppState* state, PageId page) {
    for (const PageRecord& rec : state->pages) {
        if (rec.inUse && rec.id == page && (rec.openFlags & kCbOpened)) return true;
    }
    return false;
}

uint32_t pagesOpenMask(AppState* state) {
    static_assert(kPageCount <= 32, "a bit for each page");
    uint32_t open = 0;
    for (const PageRecord& rec : state->pages) {
        // The range test keeps the shift valid; an open page with id 3 sets bit value 8.
        if (rec.inUse && (rec.openFlags & kCbOpened) && rec.id >= 0 && rec.id < kPageCount)
            open |= 1u << rec.id;
    }
    return open;
}

// Every navigation closes the console first: typing belongs to the page the
// console was opened on.
static void closeConsole(AppState* state) {
    if (consoleIsOpen(state)) consoleClose(state);
}

// The media control page hides itself after overlayTimeMs; showing it (or
// going back onto it) renews that timeout.
static void armOverlayTimeout(AppState* state) {
    armActionOnce(
        state, kActionOverlayTimeout,
        static_cast<uint64_t>(nowMs(state)) + static_cast<int64_t>(state->timing.overlayTimeMs));
    if (state->timing.overlayTimeMs == 0) eventSet(state->video.frameReadyEvent);
    // The main loop works out its wait before it sleeps, so it is woken to take the new deadline
    // into account.
    eventSet(state->loop.tickEvent);
}

// The history lock is held only for reading or shifting the pairs, never
// while waiting for another lock.
namespace {
struct HistoryLock {
    explicit HistoryLock(AppState* s) : state(s) { mutexLock(state->historyMutex); }
    ~HistoryLock() { mutexUnlock(state->historyMutex); }
    AppState* state;
};
}  // namespace

void showPage(AppState* state, PageId page) {
    closeConsole(state);
    if (pageHasPolicy(page, kPolicyAutoHides)) {
        armOverlayTimeout(state);
        // Already showing: only the timeout is renewed, and the overlay and history stay as they
        // are. Other pages get a new pair even when shown twice in a row. currentPage takes the
        // history lock itself, so it is asked before this function locks.
        if (currentPage(state) == page) return;
    }
    HistoryLock lock(state);
    // Drops the oldest pair. With three places, A B C followed by showing D becomes B C D.
    std::memmove(&state->history[0], &state->history[1],
                 sizeof(HistoryPair) * (kHistoryLength - 1));
    state->history[kHistoryLength - 1] = {page, kPageNone};
}

void goBack(AppState* state) {
    closeConsole(state);
    // Checked before the shift, while the page about to be shown is still the previous one.
    if (pageHasPolicy(previousPage(state), kPolicyAutoHides)) armOverlayTimeout(state);
    HistoryLock lock(state);
    // The oldest pair stays where it is, so going back past it keeps
    // returning to it.
    std::memmove(&state->history[1], &state->history[0],
                 sizeof(HistoryPair) * (kHistoryLength - 1));
}

void setOverlay(AppState* state, PageId overlay) {
    closeConsole(state);
    HistoryLock lock(state);
    // Changed in place without a new pair, so goBack leaves a page together with its overlay, and
    // returning to a page brings back the overlay it had.
    state->history[kHistoryLength - 1].overlay = overlay;
}

PageId currentPage(AppState* state) {
    HistoryLock lock(state);
    return state->history[kHistoryLength - 1].page;
}

PageId currentOverlay(AppState* state) {
    HistoryLock lock(state);
    return state->history[kHistoryLength - 1].overlay;
}

PageId previousPage(AppState* state) {
    HistoryLock lock(state);
    return state->history[kHistoryLength - 2].page;
}

PageId previousOverlay(AppState* state) {
    HistoryLock lock(state);
    return state->history[kHistoryLength - 2].overlay;
}

void resetHistory(AppState* state) {
    HistoryLock lock(state);
    // Every pair is filled, so goBack after a reset still lands on the Video page.
    for (HistoryPair& pair : state->history) pair = {kPageVideo, kPageNone};
}

void pagesOpenAll(AppState* state) {
    for (PageRecord& rec : state->pages) {
        if (!rec.inUse || rec.open == nullptr) continue;
        // Open pages are skipped, so a second call tries only those that are not open yet.
        if (!(rec.openFlags & kCbEnabled) || (rec.openFlags & kCbOpened)) continue;
        // Zero from the callback means failure: the record stays registered with its data, but its
        // callbacks are not callable.
        if (rec.open(state, rec.openFrame, rec.openData) != 0) {
            rec.openFlags |= kCbOpened | kCbCallable;
            rec.inputFlags |= kCbCallable;
            rec.renderFlags |= kCbCallable;
            rec.closeFlags |= kCbCallable;
        } else {
            rec.openFlags &= static_cast<uint8_t>(~(kCbOpened | kCbCallable));
            rec.inputFlags &= static_cast<uint8_t>(~kCbCallable);
            rec.renderFlags &= static_cast<uint8_t>(~kCbCallable);
            rec.closeFlags &= static_cast<uint8_t>(~kCbCallable);
        }
    }
}

void pagesCloseAll(AppState* state) {
    // Taken from every page before the first one closes, so a frame started during the closing
    // skips them all.
    for (PageRecord& rec : state->pages) rec.renderFlags &= static_cast<uint8_t>(~kCbCallable);
    // Runs from the last slot to the first, the reverse of the order in which pagesOpenAll opens
    // them.
    for (int i = kPageCount - 1; i >= 0; --i) {
        PageRecord& rec = state->pages[i];
        if (!rec.inUse) continue;
        if ((rec.closeFlags & kCbEnabled) && (rec.closeFlags & kCbCallable) &&
            (rec.openFlags & kCbOpened) && rec.close != nullptr) {
            rec.close(state, rec.closeFrame, rec.closeData);
        }
        rec.closeFlags = 0;
        rec.inputFlags = 0;
        rec.inUse = 0;
        // Freed even when the page never opened, since registerPage allocated both. The four data
        // pointers name one block, hence one free and four resets.
        std::free(rec.data);
        std::free(rec.name);
        rec.data = rec.renderData = rec.openData = rec.closeData = nullptr;
        rec.name = nullptr;
    }
}
