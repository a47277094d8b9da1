/*
 * Exercises on-screen controls end to end: hit testing, press and drag dispatch, highlights, pulse
 * and scatter effects, hover shadows, kept drawings, flag packing and partial blits. A test places
 * solid-colour controls in a four-slot list, then either sends an event, which dispatch hands to a
 * recording handler, or draws the list into a 120 by 120 frame and examines the pixels. Effects
 * join the two paths: a press only requests one, and the draws that follow advance it. The
 * recorded presses are global and the frame keeps its contents between draws, so a test has to
 * clear whichever it is about to measure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/platform.h"
#include "ui/area_cache.h"
#include "ui/controls.h"
#include "ui_host.h"

namespace {

// Filled by position in recordPress, so the order of these fields has to match the initialiser
// there.
struct Press {
    int32_t id;
    int x, y;
    int32_t kind;
};
// Global because the handler is a plain function with no pointer back to the fixture. SetUp
// empties it, so presses don't leak from one test into the next.
std::vector<Press> gPresses;

// Returns 0 although a delivered press makes send() return 1, so the dispatch result checked by
// the tests is not this value passed through.
int recordPress(InputEvent* event, Control*, int32_t id, int32_t kind, AppState*) {
    gPresses.push_back({id, event->x, event->y, kind});
    return 0;
}

constexpr PageId kPage = kPageBrowser;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPresses.clear();
        lib = lOpen("data/", "data/");
        ASSERT_NE(lib, nullptr);
        host = new TestUiHost(lib);
        frame = lNewFrame(lib, 120, 120, kPixFormatArgb);
        ASSERT_NE(frame, nullptr);
        // Four slots give valid indices 0 to 3. The draw calls below pass the same 4 as their
        // count, so the two have to change together.
        ASSERT_NE(createControlList(&host->ui, kPage, 4), nullptr);
    }
    void TearDown() override {
        // The list goes before the images because its controls point at them, and the library
        // closes last because the frames were made from it. One test has already destroyed this
        // list by the time it gets here, so a second destroy of the same page must be harmless.
        destroyControlList(&host->ui, kPage);
        for (Frame* f : images) lDeleteFrame(f);
        lDeleteFrame(frame);
        delete host;
        lClose(lib);
    }
    // The fixture owns the returned frame through `images` and deletes it in TearDown. Controls
    // only borrow it, so a test must not delete it itself.
    Frame* solid(int w, int h, uint32_t colour) {
        Frame* f = lNewFrame(lib, w, h, kPixFormatArgb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f->ops->setPixel(f, x, y, colour);
        images.push_back(f);
        return f;
    }
    // A control of the test page with images made here instead of the cache.
    Control* place(int index, int x, int y, int w, int h, int repeat = 0, int effect = 0) {
        Control* c = controlAt(&host->ui, kPage, index);
        c->normal = solid(w, h, 0xFF20A040);
        // The picture on show is a separate pointer from the normal one, since a highlight swaps
        // it. A control without it is skipped by dispatch, so both are set here.
        c->image.store(c->normal);
        setControl(c, 100 + index, 1, repeat, effect, recordPress);
        moveControl(c, x, y);
        return c;
    }
    int send(int x, int y, int32_t kind = kEventPress) {
        // A new event for each call, so nothing dispatch does to the coordinates can carry over
        // into the next send.
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.interval = 1000;
        return dispatchToControls(controlListOf(&host->ui, kPage), &host->ui, &ev, kind);
    }
    // Fills from row 0 straight through width * height pixels, which relies on rows lying back to
    // back with no padding. pixels() relies on the same layout.
    void clear() { std::fill_n(frameRow(frame, 0), frame->width * frame->height, 0xFF000000u); }
    // Columns holding the control's colour in row y.
    int paintedWidth(int y) {
        // Counts whatever isn't black, ignoring alpha, so the result only means something if
        // clear() ran before the draw.
        int n = 0;
        for (int x = 0; x < frame->width; ++x)
            if ((frame->ops->getPixel(frame, x, y) & 0x00FFFFFF) != 0) ++n;
        return n;
    }
    std::vector<uint32_t> pixels() {
        const uint32_t* p = frameRow(frame, 0);
        return std::vector<uint32_t>(p, p + frame->width * frame->height);
    }
    uint64_t nowHere() const { return host->now(); }

    PixLib* lib = nullptr;
    TestUiHost* host = nullptr;
    Frame* frame = nullptr;
    std::vector<Frame*> images;
};

TEST_F(ControlsTest, HitsIncludeThePixelJustPastTheRightAndBottomEdges) {
    place(0, 10, 20, 8, 6);
    struct Case {
        int x, y;
        bool hit;
    };
    // The 8 by 6 control at 10,20 answers for x 10 to 18 and y 20 to 26, one more column and row
    // than it paints.
    const Case cases[] = {
        {10, 20, true}, {18, 26, true},  {18, 20, true},  {10, 26, true},
        {9, 20, false}, {10, 19, false}, {19, 20, false}, {10, 27, false},
    };
    for (const Case& c : cases) {
        gPresses.clear();
        EXPECT_EQ(send(c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
        ASSERT_EQ(gPresses.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            // The handler sees the point relative to the control.
            EXPECT_EQ(gPresses[0].x, c.x - 10);
            EXPECT_EQ(gPresses[0].y, c.y - 20);
            EXPECT_EQ(gPresses[0].id, 100);
        }
    }
}

TEST_F(ControlsTest, LowerIndexWinsAndDisabledOrImagelessControlsAreSkipped) {
    place(0, 0, 0, 30, 30);
    place(1, 10, 10, 30, 30);
    send(15, 15);
    ASSERT_EQ(gPresses.size(), 1u);
    EXPECT_EQ(gPresses[0].id, 100);

    disableControl(&host->ui, kPage, 0);
    send(15, 15);
    // The list isn't cleared between the sends, so the second press is entry 1.
    ASSERT_EQ(gPresses.size(), 2u);
    EXPECT_EQ(gPresses[1].id, 101);

    // Enabled but without an image (it failed to load): never pressed.
    Control* bare = controlAt(&host->ui, kPage, 2);
    setControl(bare, 102, 1, 0, 0, recordPress);
    moveControl(bare, 80, 80);
    EXPECT_EQ(send(80, 80), 0);
}

TEST_F(ControlsTest, DragsReachOnlyRepeatControlsAndStopAtTheFirstHit) {
    place(0, 0, 0, 30, 30, /*repeat=*/0);
    place(1, 0, 0, 30, 30, /*repeat=*/1);  // underneath, would take drags
    // Control 0 is hit first and doesn't repeat, so the search ends there with 0 and control 1
    // gets nothing, even though it lies under the same point and would accept the drag.
    EXPECT_EQ(send(5, 5, kEventDrag), 0);
    EXPECT_EQ(send(5, 5, kEventRelease), 0);
    EXPECT_TRUE(gPresses.empty());

    place(2, 50, 50, 20, 20, /*repeat=*/1);
    EXPECT_EQ(send(55, 55, kEventDrag), 1);
    ASSERT_EQ(gPresses.size(), 1u);
    EXPECT_EQ(gPresses[0].kind, kEventDrag);

    // The press filter's test: enabled, Repeat, edges inclusive.
    const ControlList* list = controlListOf(&host->ui, kPage);
    EXPECT_TRUE(controlsTakeDragAt(list, 70, 70));
    EXPECT_FALSE(controlsTakeDragAt(list, 71, 70));
    EXPECT_FALSE(controlsTakeDragAt(list, 31, 31));
    // This query differs from dispatch: control 0 also covers 30,30 and comes first, yet the
    // answer is true. A yes therefore doesn't promise that a drag sent there will be delivered.
    EXPECT_TRUE(controlsTakeDragAt(list, 30, 30));  // control 1 takes drags there
}

TEST_F(ControlsTest, APressShowsTheHighlightFor200MsAndASecondPressRestoresTheFirst) {
    Control* a = place(0, 0, 0, 10, 10);
    Control* b = place(1, 40, 0, 10, 10);
    a->highlight = solid(10, 10, 0xFFFFFFFF);
    b->highlight = solid(10, 10, 0xFFFFFFFF);

    send(5, 5);
    EXPECT_EQ(a->image.load(), a->highlight);
    EXPECT_EQ(host->ui.highlightedControl.load(), a);
    EXPECT_EQ(host->armCount, 1);
    // Signed, so a due time already past shows as a small negative number instead of a huge one.
    // The lower bound of 190 leaves 10 ms for the time between arming and this check.
    const int64_t ahead = static_cast<int64_t>(host->armedDue) - nowHere();
    EXPECT_GE(ahead, 190);
    EXPECT_LE(ahead, 200);

    send(45, 5);
    EXPECT_EQ(a->image.load(), a->normal);
    EXPECT_EQ(b->image.load(), b->highlight);
    EXPECT_EQ(host->armCount, 2);  // armed again for the second control

    // Called by hand in place of the armed timer, so the test doesn't wait for it.
    controlsHighlightEnd(&host->ui);
    EXPECT_EQ(b->image.load(), b->normal);
    EXPECT_EQ(host->ui.highlightedControl.load(), nullptr);
}

TEST_F(ControlsTest, NoHighlightOnceTheProgramStopsAndNoneLeftPointingAtAFreedList) {
    Control* a = place(0, 0, 0, 10, 10);
    a->highlight = solid(10, 10, 0xFFFFFFFF);
    host->running = false;
    send(5, 5);
    EXPECT_EQ(a->image.load(), a->normal);
    EXPECT_EQ(host->armCount, 0);

    host->running = true;
    send(5, 5);
    destroyControlList(&host->ui, kPage);
    EXPECT_EQ(host->ui.highlightedControl.load(), nullptr);
    controlsHighlightEnd(&host->ui);  // must not touch the freed control
}

TEST_F(ControlsTest, APulseDrawsScales092084084092And1ThenThePlainImage) {
    Control* c = place(0, 10, 10, 100, 100, 0, kEffectPulse);
    send(20, 20);
    EXPECT_EQ(c->effectState.load(), kEffectRequested);
    // The image is 100 pixels wide, so each scale in percent is also the number of columns
    // painted.
    const int expected[] = {92, 84, 84, 92, 100};
    for (int frameNo = 0; frameNo < 5; ++frameNo) {
        clear();
        drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
        EXPECT_EQ(paintedWidth(60), expected[frameNo]) << "frame " << frameNo;
        // Centred on the control's place (centre column 60).
        int left = 0;
        while (left < frame->width && (frame->ops->getPixel(frame, left, 60) & 0xFFFFFF) == 0)
            ++left;
        // The control spans columns 10 to 109. At 92 wide the picture should start near 14, and 14
        // + 46 = 60; the tolerance of 1 absorbs rounding.
        EXPECT_NEAR(left + expected[frameNo] / 2.0, 60.0, 1.0) << "frame " << frameNo;
    }
    // The fifth frame, at full size, already ends the pulse and drops its working image; no extra
    // draw is needed to finish it.
    EXPECT_EQ(c->effectState.load(), kEffectIdle);
    EXPECT_EQ(c->pulse, nullptr);
    clear();
    drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
    EXPECT_EQ(paintedWidth(60), 100);
}

TEST_F(ControlsTest, APressDuringThePulseStartsItAgain) {
    Control* c = place(0, 10, 10, 100, 100, 0, kEffectPulse);
    send(20, 20);
    for (int i = 0; i < 3; ++i)
        drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
    send(20, 20);
    clear();
    drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
    EXPECT_EQ(paintedWidth(60), 92);
    EXPECT_EQ(c->effectState.load(), kEffectRunning);
}

TEST_F(ControlsTest, AScatterRunsToItsEndAndLeavesTheControlDrawnAsBefore) {
    Control* c = place(0, 10, 10, 20, 20, 0, kEffectScatter);
    clear();
    drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
    const std::vector<uint32_t> plain = pixels();
    for (int press = 0; press < 2; ++press) {  // the second press reuses the prepared scatter
        send(15, 15);
        clear();
        drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
        EXPECT_NE(pixels(), plain) << "the image breaks up at once";
        EXPECT_EQ(c->effectState.load(), kEffectRunning);
        EXPECT_NE(c->transitionData, nullptr);
        // The particles' lives run on the clock; each frame takes little time.
        int frames = 1;
        // The frame limit turns a scatter that never ends into a failed check below instead of a
        // hung test.
        while (c->effectState.load() != kEffectIdle && frames < 10000000) {
            clear();
            drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
            ++frames;
        }
        EXPECT_EQ(c->effectState.load(), kEffectIdle);
        clear();
        drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
        EXPECT_EQ(pixels(), plain) << "press " << press;
    }
    resetControlEffects(c, 1);
    EXPECT_EQ(c->transitionData, nullptr);
    EXPECT_EQ(c->transitionState, nullptr);
}

TEST_F(ControlsTest, TheHoverShadowAppearsOnlyWithTheCursorOnTheImage) {
    Control* c = place(0, 40, 40, 20, 20);
    setHoverShadow(c, 0xFFFF00FF, 2, 1, 1);  // the alpha byte is dropped
    EXPECT_EQ(c->shadowColour, 0x00FF00FFu);
    Control* list = controlListOf(&host->ui, kPage)->controls;

    clear();
    drawControlsPlain(list, 4, frame);
    const std::vector<uint32_t> plain = pixels();
    struct Case {
        int x, y;
        bool shadow;
    };
    // Hover uses the painted pixels only: columns 40 to 59 count and 60 doesn't, unlike presses,
    // which also accept the edge just past the image.
    const Case cases[] = {
        {40, 40, true}, {59, 59, true}, {60, 50, false}, {50, 60, false}, {39, 50, false}};
    for (const Case& k : cases) {
        clear();
        drawControls(list, 4, frame, k.x, k.y);
        EXPECT_EQ(pixels() != plain, k.shadow) << k.x << "," << k.y;
    }
    // The shadow falls outside the image, e.g. just below its bottom edge.
    clear();
    drawControls(list, 4, frame, 50, 50);
    EXPECT_NE(frame->ops->getPixel(frame, 50, 61) & 0x00FFFFFF, 0u);
}

// A control's drawing is kept and replayed while the pixels under it stay;
// whatever changes under it, plain or with its shadow, the picture is the
// one a control drawing afresh makes.
TEST_F(ControlsTest, AKeptDrawingIsTheFreshDrawingWhateverChangesUnderIt) {
    // Controls 0 and 1 are identical in place and picture. Control 0 keeps its cache through all
    // the changes, while control 1 loses its cache before each draw and serves as the reference.
    ControlList* list = controlListOf(&host->ui, kPage);
    for (int i = 0; i < 2; ++i) {
        Control* c = place(i, 40, 40, 20, 20);
        for (int y = 0; y < 20; ++y)  // a picture with soft edges
            for (int x = 0; x < 20; ++x)
                c->normal->ops->setPixel(c->normal, x, y,
                                         (static_cast<uint32_t>(x * 12) << 24) | (y * 0x0A0B0Cu));
        setHoverShadow(c, 0x00FF8000, 2, 1, 1);
        setBackdrop(c, 3);
    }
    auto background = [&](int changedX, int changedY) {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                frame->ops->setPixel(frame, x, y, 0xFF000000u | (x * 0x020100u + y * 0x000203u));
        if (changedX >= 0) frame->ops->setPixel(frame, changedX, changedY, 0xFFFFFFFFu);
    };
    // Pixels under the image, under its backdrop only and under the shadow.
    const int changes[][2] = {{-1, -1}, {50, 50}, {59, 59}, {40, 45}, {37, 50}, {62, 50}, {-1, -1}};
    for (bool shadow : {false, true}) {
        // 50,50 lies on the image and brings up the shadow; 0,0 is off it and doesn't.
        const int cursor = shadow ? 50 : 0;
        for (int round = 0; round < 2; ++round) {
            for (const auto& at : changes) {
                background(at[0], at[1]);
                drawControls(&list->controls[0], 1, frame, cursor, cursor);
                const std::vector<uint32_t> kept = pixels();
                // Control 1 is the same control drawn afresh every time.
                areaCacheFree(list->controls[1].drawCache);
                // The pointer must be nulled after the free, or the next draw would use a freed
                // cache.
                list->controls[1].drawCache = nullptr;
                // Painted again because control 0 has just drawn over the same place, and both
                // controls must start from equal pixels.
                background(at[0], at[1]);
                drawControls(&list->controls[1], 1, frame, cursor, cursor);
                EXPECT_EQ(kept, pixels()) << "shadow " << shadow << " change at " << at[0] << ","
                                          << at[1] << " round " << round;
            }
        }
    }
}

TEST_F(ControlsTest, DisabledControlsAreNotDrawn) {
    place(0, 10, 10, 20, 20);
    disableControl(&host->ui, kPage, 0);
    clear();
    const std::vector<uint32_t> empty = pixels();
    // The cursor is over the control, so this covers the hover shadow path as well as the image.
    drawControls(controlListOf(&host->ui, kPage)->controls, 4, frame, 15, 15);
    EXPECT_EQ(pixels(), empty);
    enableControl(&host->ui, kPage, 0);
    drawControlsPlain(controlListOf(&host->ui, kPage)->controls, 4, frame);
    EXPECT_EQ(paintedWidth(15), 20);
}

TEST_F(ControlsTest, FlagsKeepTheirNeighbours) {
    Control* c = controlAt(&host->ui, kPage, 3);
    setBackdrop(c, 6);
    setHoverShadow(c, 0, 2, 1, 1);
    // Runs after the backdrop and shadow are set, to show that it leaves their bits alone. The
    // enable value 3 and effect 5 are wider than their fields; 5 is binary 101 and reads back as
    // kind 1.
    setControl(c, 7, 3, 1, 5, recordPress);  // only the low bits count
    const uint16_t flags = c->flags.load();
    EXPECT_EQ(flags & kControlEnabled, kControlEnabled);
    EXPECT_EQ(flags & kControlRepeat, kControlRepeat);
    EXPECT_EQ(controlEffectKind(c), 1);
    EXPECT_TRUE(flags & kControlHoverShadow);
    EXPECT_TRUE(flags & kControlBackdrop);
    EXPECT_EQ((flags & kControlInsetMask) >> kControlInsetShift, 6);
    setBackdrop(c, 0x1FF);  // eight bits of inset, the spare bits untouched
    EXPECT_EQ((c->flags.load() & kControlInsetMask) >> kControlInsetShift, 0xFF);
    EXPECT_EQ(c->flags.load() & 0xC000, 0);
    EXPECT_EQ(controlAt(&host->ui, kPage, 4), nullptr);
    EXPECT_EQ(controlAt(&host->ui, kPage, -1), nullptr);
}

TEST_F(ControlsTest, MissingImagesAreReportedAndLeaveTheControlWithoutThem) {
    // Beside the real skin, so that the images are what is missing (a missing
    // skin folder is said once, not per image).
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(QUORBEL_SOURCE_DIR), 0);
    // The fixture's host gets its image cache only here, since the other tests supply their own
    // frames.
    host->ui.imageCache = createImageCache(2);
    Control* c = controlAt(&host->ui, kPage, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadControlImages(&host->ui, c, "nope.png", "nopehl.png"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unable to load image 'nope.png'\nunable to load image 'nopehl.png'\n");
    EXPECT_EQ(c->normal, nullptr);
    EXPECT_EQ(c->image.load(), nullptr);
    EXPECT_EQ(c->normalId, 0);
    EXPECT_EQ(controlWidth(c), 0);
    destroyImageCache(host->ui.imageCache);
    ASSERT_EQ(chdir(saved), 0);
}

TEST_F(ControlsTest, PartOfAnImageIsBlendedWithoutItsTransparentPixels) {
    Frame* bar = solid(10, 4, 0xFFFFFFFF);
    // White with zero alpha, so a copy that ignored alpha would light this pixel and fail the
    // check at 2,11.
    bar->ops->setPixel(bar, 2, 1, 0x00FFFFFF);
    clear();
    // Starts at column 115 of 120, so only five of the ten columns fit. It stays in rows 0 to 3,
    // clear of the second strip.
    drawControlPart(bar, frame, 115, 0, 0, 0, 10, 4);  // runs off the right edge
    // The part keeps its offset within the image: source pixel 1,1 lands at 1,11, not at 0,10. The
    // last two numbers are exclusive, so column 4 and row 13 stay black.
    drawControlPart(bar, frame, 0, 10, 1, 1, 4, 3);    // columns 1..3 of rows 1..2
    // An opaque white pixel blended over black: 0 + (255 * 255) / 256 = 0xFE.
    auto lit = [this](int x, int y) { return (frame->ops->getPixel(frame, x, y) & 0xFF) != 0; };
    EXPECT_TRUE(lit(119, 0));
    EXPECT_EQ(frame->ops->getPixel(frame, 1, 11) & 0xFFFFFF, 0xFEFEFEu);
    const struct {
        int x, y;
        bool lit;
    } cases[] = {{0, 11, false}, {1, 11, true}, {2, 11, false}, {3, 11, true},
                 {4, 11, false}, {3, 12, true}, {1, 13, false}, {1, 10, false}};
    for (const auto& c : cases) EXPECT_EQ(lit(c.x, c.y), c.lit) << c.x << "," << c.y;
}

}  // namespace
