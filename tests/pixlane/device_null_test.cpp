// Device management and asynchronous refresh, seen through the "NULL" driver.
#include <gtest/gtest.h>

#include <cstring>

#include "device_wait.h"
#include "pixlane/pixlane.h"

namespace {

// The bounds are inclusive: 239 and 319 are the last row and column of a 320 by 240 panel.
PixRegion panelRegion() {
    return PixRegion{{0, 239, 0, 319, 0, 0, 0, 0}};
}

// Gives each test a library and one frame to send. Devices are opened by the tests themselves, and
// lClose shuts those still open.
class NullDevice : public testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("data/", "data/");
        ASSERT_NE(lib, nullptr);
        frame = lNewFrame(lib, 320, 240, 7);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        lDeleteFrame(frame);
        lClose(lib);
    }
    // Each call opens a further device, even under the same name, and returns its id.
    int open() {
        PixRegion r = panelRegion();
        return lSelectDevice(lib, "NULL", "NULL", 320, 240, 7, 0, &r);
    }
    // The copy the device holds of the last frame it showed, or null.
    Frame* lastFrame(int id) {
        // The option passes a frame pointer as an integer. The frame is the caller's to delete.
        intptr_t v = 0;
        return lGetDisplayOption(lib, id, kPixOptionLastFrame, &v) ? reinterpret_cast<Frame*>(v)
                                                                   : nullptr;
    }
    // Made to be polled: each call fetches a new copy and deletes it again. The size is checked
    // before the pixels, so the loop never reads past a smaller frame.
    bool lastFrameEquals(int id, uint32_t colour) {
        Frame* last = lastFrame(id);
        bool same = last && last->width == 320 && last->height == 240;
        for (int i = 0; same && i < 320 * 240; ++i) same = frameRow(last, 0)[i] == colour;
        lDeleteFrame(last);
        return same;
    }
    void fill(uint32_t colour) {
        // Counts through all 76800 pixels from row 0, relying on rows that follow each other
        // without a gap.
        for (int i = 0; i < 320 * 240; ++i) frameRow(frame, 0)[i] = colour;
    }

    PixLib* lib = nullptr;
    Frame* frame = nullptr;
};

}  // namespace

TEST_F(NullDevice, RefusesUnknownDriversAndSizes) {
    PixRegion r = panelRegion();
    EXPECT_EQ(lSelectDevice(lib, "G20", "NULL", 320, 240, 7, 0, &r), 0);
    EXPECT_EQ(lSelectDevice(lib, nullptr, "NULL", 320, 240, 7, 0, &r), 0);
    EXPECT_EQ(lSelectDevice(lib, "NULL", "NULL", 0, 240, 7, 0, &r), 0);
    EXPECT_EQ(lSelectDevice(nullptr, "NULL", "NULL", 320, 240, 7, 0, &r), 0);
    // None of the refused calls may leave a device registered.
    EXPECT_EQ(lDriverNameToID(lib, "NULL", 1), 0);
}

TEST_F(NullDevice, EveryOpenDeviceReceivesTheFrame) {
    const int a = open();
    const int b = open();
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    // With two devices of one driver, number 1 is the one opened first; once that is closed, the
    // lookup below finds b.
    EXPECT_EQ(lDriverNameToID(lib, "NULL", 1), a);
    EXPECT_EQ(lastFrame(a), nullptr);  // nothing shown yet

    fill(0xFF102030);
    // The very last pixel differs, so a copy that stops short is noticed.
    frameRow(frame, 239)[319] = 0xFFFFFFFF;
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // The frame is overwritten straight after the call, perhaps before a device has shown it, so
    // the call must have taken its copy by the time it returns.
    fill(0);  // the devices hold their own copy
    for (int id : {a, b}) {
        ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == 1; })) << id;
        Frame* last = lastFrame(id);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(frameRow(last, 0)[0], 0xFF102030u);
        EXPECT_EQ(frameRow(last, 239)[319], 0xFFFFFFFFu);
        lDeleteFrame(last);
    }

    lCloseDevice(lib, a);
    EXPECT_EQ(lDriverNameToID(lib, "NULL", 1), b);
    lCloseDevice(lib, a);  // unknown ids are ignored
    lCloseDevice(lib, b);
    EXPECT_EQ(lDriverNameToID(lib, "NULL", 1), 0);
    EXPECT_EQ(lRefreshAsync(frame, 1), 1);  // no device: nothing to do
}

TEST_F(NullDevice, ShowsTheNewestOfManyQuickFrames) {
    const int id = open();
    ASSERT_GT(id, 0);
    const int sent = 200;
    // Sends without waiting, so a device may skip frames it has no time for. Each colour is new,
    // from 0xFF000001 to 0xFF0000C8, so none is skipped for being unchanged.
    for (int i = 1; i <= sent; ++i) {
        fill(0xFF000000u | static_cast<uint32_t>(i));
        ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    }
    // Whatever was skipped, the last frame sent has to arrive.
    EXPECT_TRUE(waitUntil([&] { return lastFrameEquals(id, 0xFF000000u | sent); }));
    const intptr_t shown = framesShown(lib, id);
    EXPECT_GE(shown, 1);
    // Skipping makes the count uncertain: anything from one frame to all 200 is right.
    EXPECT_LE(shown, sent);
}

TEST_F(NullDevice, AnUnchangedFrameIsNotShownAgain) {
    const int id = open();
    ASSERT_GT(id, 0);
    fill(0xFF405060);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == 1; }));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // Only a comparison that runs to the end of the frame can notice this change.
    frameRow(frame, 239)[319] = 0xFF000001;  // the last pixel alone changes
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // Waits for at least 2, not exactly 2, so that a wrongly shown repeat fails the count at the
    // end instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) >= 2; }));
    Frame* last = lastFrame(id);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(frameRow(last, 239)[319], 0xFF000001u);
    lDeleteFrame(last);
    // Once the newest frame is shown, the repeats before it were skipped.
    EXPECT_EQ(framesShown(lib, id), 2);
}

// A caller that says it left the frame alone is believed by the devices it
// handed the frame to; a device opened since then still gets the frame.
TEST_F(NullDevice, AFrameSaidUnchangedGoesOnlyToDevicesThatLackIt) {
    const int first = open();
    ASSERT_GT(first, 0);
    fill(0xFF405060);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, first) == 1; }));
    const int second = open();
    ASSERT_GT(second, 0);
    ASSERT_EQ(lRefreshAsync(frame, 1 | kPixRefreshUnchanged), 1);
    EXPECT_TRUE(waitUntil([&] { return lastFrameEquals(second, 0xFF405060u); }));
    // Said unchanged although it changed: the first device is not compared.
    frameRow(frame, 0)[0] = 0xFF000001;
    ASSERT_EQ(lRefreshAsync(frame, 1 | kPixRefreshUnchanged), 1);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    EXPECT_TRUE(waitUntil([&] { return framesShown(lib, first) == 2; }));
}

// A frame said changed goes over without a comparison and leaves no copy to
// compare with: the refresh after it is handed over even when said
// unchanged, and the device itself still drops a picture it already shows.
TEST_F(NullDevice, AFrameSaidChangedIsHandedOverWithoutAKeptCopy) {
    const int id = open();
    ASSERT_GT(id, 0);
    fill(0xFF405060);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == 1; }));
    ASSERT_EQ(lRefreshAsync(frame, 1 | kPixRefreshChanged), 1);  // the same picture
    frameRow(frame, 0)[0] = 0xFF000001;
    ASSERT_EQ(lRefreshAsync(frame, 1 | kPixRefreshUnchanged), 1);
    ASSERT_TRUE(waitUntil([&] {
        Frame* last = lastFrame(id);
        const bool seen = last != nullptr && frameRow(last, 0)[0] == 0xFF000001u;
        lDeleteFrame(last);
        return seen;
    }));
    EXPECT_EQ(framesShown(lib, id), 2);
}

TEST_F(NullDevice, FollowsAChangeOfFrameSize) {
    const int id = open();
    ASSERT_GT(id, 0);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == 1; }));
    // Differs from the first frame in width, height and format, so the device cannot reuse its
    // earlier copy as it is.
    Frame* small = lNewFrame(lib, 16, 8, 6);
    ASSERT_NE(small, nullptr);
    // Goes through the frame's own operations, as the pixel layout depends on the format. The far
    // corner shows that the whole frame came across.
    small->ops->setPixel(small, 15, 7, 0xFFABCDEF);
    ASSERT_EQ(lRefreshAsync(small, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == 2; }));
    Frame* last = lastFrame(id);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->width, 16);
    EXPECT_EQ(last->height, 8);
    EXPECT_EQ(last->format, 6);
    EXPECT_EQ(last->ops->getPixel(last, 15, 7), 0xFFABCDEFu);
    lDeleteFrame(last);
    lDeleteFrame(small);
}

TEST_F(NullDevice, OptionsOfAnyDevice) {
    const int id = open();
    ASSERT_GT(id, 0);
    int word = 0;
    // The device keeps this value for the callback's owner and gives it back unchanged; here it is
    // just an address to recognise.
    EXPECT_EQ(lSetDisplayOption(lib, id, kPixOptionCallbackUser, reinterpret_cast<intptr_t>(&word)),
              1);
    intptr_t v = 0;
    ASSERT_EQ(lGetDisplayOption(lib, id, kPixOptionCallbackUser, &v), 1);
    EXPECT_EQ(v, reinterpret_cast<intptr_t>(&word));
    EXPECT_EQ(lSetDisplayOption(lib, id, kPixOptionFramesShown, 5), 0);  // read-only
    // The refused write must not have changed the count.
    EXPECT_EQ(framesShown(lib, id), 0);
    // Options of another driver and of unknown devices are refused.
    EXPECT_EQ(lSetDisplayOption(lib, id, kPixOptionKeyCallback, 1), 0);
    EXPECT_EQ(lGetDisplayOption(lib, id, kPixOptionZoom, &v), 0);
    // Only one device is open, so the next id belongs to none.
    EXPECT_EQ(lGetDisplayOption(lib, id + 1, kPixOptionFramesShown, &v), 0);
    EXPECT_EQ(lSetDisplayOption(lib, id + 1, kPixOptionCallbackUser, 0), 0);
}

TEST_F(NullDevice, RefusesFramesWithoutLibraryOrPixels) {
    EXPECT_EQ(lRefreshAsync(nullptr, 1), 0);
    // A shallow copy that shares the fixture frame's pixels. It is not deleted, because TearDown
    // frees them through the original.
    Frame orphan = *frame;
    orphan.lib = nullptr;
    EXPECT_EQ(lRefreshAsync(&orphan, 1), 0);
}

TEST_F(NullDevice, CloseShutsOpenDevices) {
    ASSERT_GT(open(), 0);
    ASSERT_GT(open(), 0);
    // Nothing waits for this frame, so the library may be closed while the devices are still busy
    // with it.
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // TearDown's lClose must stop both presenters and free everything
    // (the sanitizer build reports leaks and threads left running).
}
