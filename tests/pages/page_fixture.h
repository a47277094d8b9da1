// The program's pages opened as at start-up, on the default skin, drawing
// into a 320 x 240 frame without a device; and reference-image checks for
// what they draw (tests/data/pages/<name>.png, refreshed on purpose with
// QUORBEL_UPDATE_GOLDEN=1).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/handlers.h"
#include "app/page_table.h"
#include "core/actions.h"
#include "core/app_state.h"
#include "core/frame_background.h"
#include "core/pages.h"
#include "media/player_session.h"
#include "ui/image_cache.h"

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Skin images are found relative to the program folder.
        ASSERT_NE(getcwd(savedDir, sizeof savedDir), nullptr);
        ASSERT_EQ(chdir(QUORBEL_SOURCE_DIR), 0);
        state = appStateNew();
        ASSERT_NE(state, nullptr);
        state->display.handle = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(state->display.handle, nullptr);
        state->display.mainFrame = lNewFrame(state->display.handle, 320, 240, kPixFormatArgb);
        ASSERT_NE(state->display.mainFrame, nullptr);
        state->player = playerSessionNew();
        playerSessionReset(state->player);
        ASSERT_EQ(uiStart(&state->ui), 1);
        pagesRegisterAll(state, state->display.mainFrame);
        beforeOpen();
        appInstallHandlers(state);
        state->loop.running.store(1);
        pagesOpenAll(state);
        markActivity(state);
    }
    void TearDown() override {
        if (state == nullptr) return;
        state->loop.running.store(0);
        killFrameTimer(state);  // a page may have restarted it
        pagesCloseAll(state);
        uiStop(&state->ui);
        lDeleteFrame(state->display.mainFrame);
        lClose(state->display.handle);
        playerSessionFree(state->player);
        appStateFree(state);
        ASSERT_EQ(chdir(savedDir), 0);
    }
    // Tests that need pages of later issues put stand-ins in here.
    virtual void beforeOpen() {}

    /** Black, so that pictures show the pages alone, whatever the media
     *  engine would paint under them. */
    void clearFrame() {
        std::memset(state->display.mainFrame->pixels, 0, state->display.mainFrame->bufferLength);
    }
    /** One render turn of the current page and overlay over black, with the
     *  figures the main loop draws over every page (without the device). */
    void renderTurn() {
        Frame* frame = state->display.mainFrame;
        clearFrame();
        for (PageId id : {currentPage(state), currentOverlay(state)}) {
            for (PageRecord& rec : state->pages) {
                if (id != kPageNone && rec.inUse && rec.id == id &&
                    (rec.renderFlags.load() & kCbCallable))
                    rec.render(state, frame, rec.renderData);
            }
        }
        frameDrawFigures(state, frame);
    }
    /** A tap at (x, y) delivered to the overlay, then the current page. */
    int32_t tap(int x, int y, int interval = 1000) {
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.interval = interval;
        ev.gestureId = ++gesture;
        int32_t result = 1;
        for (PageId id : {currentOverlay(state), currentPage(state)}) {
            if (id == kPageNone || result <= 0) continue;
            for (PageRecord& rec : state->pages) {
                if (rec.inUse && rec.id == id && (rec.inputFlags.load() & kCbCallable))
                    result = rec.input(&ev, kEventPress, rec.inputContext);
            }
        }
        return result;
    }

    AppState* state = nullptr;
    uint32_t gesture = 0;
    char savedDir[4096] = {};
};

/** Leaves only the listed pages with callbacks, so that a test sees the same
 *  set of pages however many the program has grown. Call before the pages
 *  open. */
inline void keepOnlyPages(AppState* state, std::initializer_list<PageId> keep) {
    for (PageRecord& rec : state->pages) {
        if (!rec.inUse) continue;
        bool kept = false;
        for (PageId id : keep) kept = kept || rec.id == id;
        if (kept) continue;
        rec.open = nullptr;
        rec.close = nullptr;
        rec.render = nullptr;
        rec.input = nullptr;
    }
}

/** Gives a page that is not built yet (or any page, evenIfBuilt) callbacks
 *  that open and do nothing, so that the launcher counts it as there. Call
 *  before the pages open. */
inline void stubPage(AppState* state, PageId id, bool evenIfBuilt = false) {
    for (PageRecord& rec : state->pages) {
        if (!rec.inUse || rec.id != id || (rec.open != nullptr && !evenIfBuilt)) continue;
        rec.open = [](AppState*, Frame*, void*) -> int32_t { return 1; };
        rec.close = [](AppState*, Frame*, void*) -> int32_t { return 1; };
        rec.render = [](AppState*, Frame*, void*) {};
        rec.input = [](InputEvent*, int32_t, void*) -> int32_t { return 1; };
    }
}

/** Compares the frame's red, green and blue with tests/data/pages/<name>.png
 *  (each channel within `tolerance`). With QUORBEL_UPDATE_GOLDEN=1 the
 *  reference is written instead. A mismatch writes <name>-actual.png to the
 *  temporary folder. */
inline ::testing::AssertionResult matchesPageReference(const Frame* frame, const std::string& name,
                                                       int tolerance = 2) {
    const std::string path = std::string(QUORBEL_TEST_DATA) + "/pages/" + name + ".png";
    const char* update = std::getenv("QUORBEL_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        if (lSaveImage(frame, path.c_str(), kPixImagePng, kPixSaveOpaque, 0) != 1)
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    Frame* ref = lNewImage(frame->lib, path.c_str(), kPixFormatArgb);
    if (ref == nullptr)
        return ::testing::AssertionFailure()
               << "no reference " << path << " (QUORBEL_UPDATE_GOLDEN=1 writes it)";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (ref->width != frame->width || ref->height != frame->height) {
        result = ::testing::AssertionFailure() << "size differs from " << path;
    } else {
        int bad = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                const uint32_t a = frame->ops->getPixel(frame, x, y);
                const uint32_t b = ref->ops->getPixel(ref, x, y);
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = static_cast<int>((a >> shift) & 0xFF) -
                                  static_cast<int>((b >> shift) & 0xFF);
                    if (d > tolerance || d < -tolerance) {
                        if (bad++ == 0) firstX = x, firstY = y;
                        break;
                    }
                }
            }
        }
        if (bad > 0) {
            const char* tmp = std::getenv("TMPDIR");
            const std::string actual =
                std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "-actual.png";
            lSaveImage(frame, actual.c_str(), kPixImagePng, kPixSaveOpaque, 0);
            result = ::testing::AssertionFailure()
                     << bad << " pixels differ from " << path << ", first at (" << firstX << ", "
                     << firstY << "); actual picture: " << actual;
        }
    }
    lDeleteFrame(ref);
    return result;
}
