/*
 * Posts messages to notice lists and checks which lines are kept, which are drawn and when the
 * pending flag changes. Time comes from the host's frameTime, which the tests set by hand, so
 * expiry needs no waiting. Drawing is judged from the pixels: the frame is cleared to zero,
 * noticeDraw draws into it, and whatever is no longer black counts as text. Posting sets pending,
 * and a draw that finds no live line clears it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/image_cache.h"
#include "ui/notices.h"
#include "ui/swatch.h"
#include "ui_host.h"

namespace {

// The status list as the Video page makes it (16 lines, left on a shaded
// box), the default skin's swatch colours and a black 320 x 240 frame.
class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(savedDir, sizeof savedDir), nullptr);
        // The library and the skin are found by relative paths, so the source folder must be
        // current before lOpen and the loads that follow.
        ASSERT_EQ(chdir(QUORBEL_SOURCE_DIR), 0);
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        host = new TestUiHost(lib);
        ASSERT_EQ(uiStart(&host->ui), 1);
        ASSERT_EQ(swatchLoad(&host->ui), 1);
        host->ui.statusNotices = noticeListNew(16, 2);
        frame = lNewFrame(lib, 320, 240, kPixFormatArgb);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // The frame and the list go first and the library last, the reverse of the order in which
        // SetUp made them.
        lDeleteFrame(frame);
        noticeListFree(host->ui.statusNotices);
        uiStop(&host->ui);
        delete host;
        lClose(lib);
        ASSERT_EQ(chdir(savedDir), 0);
    }
    void clearFrame() { std::memset(frame->pixels, 0, frame->bufferLength); }
    // Rows of the frame that some line drew into (the frame starts black).
    std::vector<int> drawnRows() {
        std::vector<int> rows;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                // The mask drops alpha, so opaque black and the zeroed background both count as
                // not drawn.
                if ((frame->ops->getPixel(frame, x, y) & 0xFFFFFF) != 0) {
                    rows.push_back(y);
                    // One lit pixel is enough, so a row is listed once and the rows come out in
                    // rising order: front() is the topmost and back() the lowest.
                    break;
                }
            }
        }
        return rows;
    }

    PixLib* lib = nullptr;
    TestUiHost* host = nullptr;
    Frame* frame = nullptr;
    char savedDir[4096] = {};
};

TEST_F(NoticesTest, TheNewestLinesAreKeptOldestFirst) {
    NoticeList* list = host->ui.statusNotices;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lineCount, 16);
    // Seventeen posts into 16 lines push out "message 1"; the rest move up and the newest sits at
    // index 15.
    for (int i = 1; i <= 17; ++i) noticePost(list, ("message " + std::to_string(i)).c_str(), 50000);
    EXPECT_STREQ(list->lines[0].text, "message 2");
    EXPECT_STREQ(list->lines[15].text, "message 17");
    EXPECT_EQ(list->lines[15].expiry, 50000u);
    EXPECT_TRUE(noticePending(list));
}

TEST_F(NoticesTest, TextsAreKeptUpTo2081Characters) {
    NoticeList* list = noticeListNew(2, 2);
    const std::string exact(2081, 'a');
    // A new post goes into the last line even while the list is not full, hence lines[1] in a list
    // of two.
    noticePost(list, exact.c_str(), 1);
    EXPECT_EQ(std::string(list->lines[1].text), exact);
    // The extra letters differ from 'a' and make 2084 characters; the text is cut back to the
    // first 2081.
    noticePost(list, (exact + "bcd").c_str(), 1);
    EXPECT_EQ(std::string(list->lines[1].text), exact);
    noticeListFree(list);
    // 0 and 21 lines both fall outside the sizes a list may have, and no list is made.
    EXPECT_EQ(noticeListNew(0, 2), nullptr);
    EXPECT_EQ(noticeListNew(21, 2), nullptr);
}

TEST_F(NoticesTest, UnexpiredLinesAreDrawn16PixelsApartAndExpiredOnesTakeNoRoom) {
    host->frameTime = 1000.0f;
    // The rows one line covers, drawn alone.
    NoticeList* one = noticeListNew(1, 2);
    noticePost(one, "Wq", 5000);
    clearFrame();
    EXPECT_TRUE(noticeDraw(&host->ui, frame, one, 2, 2));
    // The height of a line is measured here rather than assumed, so the check below does not
    // depend on the font's size.
    const std::vector<int> single = drawnRows();
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single.front(), 2);
    noticeListFree(one);

    NoticeList* list = noticeListNew(12, 2);
    for (int i = 0; i < 12; ++i) {
        const bool live = i == 0 || i == 5 || i == 11;
        noticePost(list, "Wq", live ? 5000 : 1000);
    }
    clearFrame();
    EXPECT_TRUE(noticeDraw(&host->ui, frame, list, 2, 2));
    // Three lines at y = 2, 18 and 34: the last ends 32 rows below the first.
    const std::vector<int> three = drawnRows();
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three.front(), 2);
    // The texts are the same, so the lowest row moves by exactly two line steps, 2 x 16 = 32.
    EXPECT_EQ(three.back(), single.back() + 32);
    EXPECT_TRUE(noticePending(list));

    // Once all have expired, the next draw draws nothing and clears pending.
    host->frameTime = 5000.0f;
    clearFrame();
    EXPECT_FALSE(noticeDraw(&host->ui, frame, list, 2, 2));
    EXPECT_FALSE(noticePending(list));
    EXPECT_TRUE(drawnRows().empty());
    noticeListFree(list);
}

TEST_F(NoticesTest, ALineAlreadyExpiredIsNeverDrawnButSetsPendingUntilTheNextDraw) {
    NoticeList* list = host->ui.statusNotices;
    host->frameTime = 9000.0f;
    // noticePost is given no clock, so it cannot tell that 8000 is past at 9000; it sets pending
    // and leaves the expiry to the next draw.
    noticePost(list, "late", 8000);
    EXPECT_TRUE(noticePending(list));
    clearFrame();
    EXPECT_FALSE(noticeDraw(&host->ui, frame, list, 2, 2));
    EXPECT_FALSE(noticePending(list));
    EXPECT_TRUE(drawnRows().empty());
}

TEST_F(NoticesTest, CaptionStyleCentresEachLine) {
    NoticeList* list = noticeListNew(12, 1);
    host->frameTime = 0.0f;
    noticePost(list, "centre", 100);
    clearFrame();
    EXPECT_TRUE(noticeDraw(&host->ui, frame, list, 2, 2));
    Frame* f = frame;
    // The bounds start crossed, so if nothing is drawn right stays below left and the ASSERT after
    // the loop fails.
    int left = f->width, right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < f->width; ++x)
            if ((f->ops->getPixel(f, x, y) & 0xFFFFFF) != 0) {
                if (x < left) left = x;
                if (x > right) right = x;
            }
    ASSERT_GE(right, left);
    // The middle of the frame is 160, so left + right may lie between 314 and 326.
    EXPECT_NEAR((left + right) / 2.0, f->width / 2.0, 3.0);
    noticeListFree(list);
}

}  // namespace
