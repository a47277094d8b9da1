#include <string>
#include <vector>

#include "page_fixture.h"
#include "pages/notices.h"

namespace {

class Notices : public PageFixture {
protected:
    // Rows of the frame that some line drew into (the frame starts black).
    std::vector<int> drawnRows() {
        std::vector<int> rows;
        Frame* f = state->mainFrame;
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) {
                if ((f->ops->getPixel(f, x, y) & 0xFFFFFF) != 0) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }
};

TEST_F(Notices, TheNewestLinesAreKeptOldestFirst) {
    NoticeList* list = state->statusNotices;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lineCount, 16);
    for (int i = 1; i <= 17; ++i)
        noticePost(state, list, ("message " + std::to_string(i)).c_str(), 50000);
    EXPECT_STREQ(list->lines[0].text, "message 2");
    EXPECT_STREQ(list->lines[15].text, "message 17");
    EXPECT_EQ(list->lines[15].expiry, 50000u);
    EXPECT_TRUE(noticePending(list));
}

TEST_F(Notices, TextsAreKeptUpTo2081Characters) {
    NoticeList* list = noticeListNew(2, 2);
    const std::string exact(2081, 'a');
    noticePost(state, list, exact.c_str(), 1);
    EXPECT_EQ(std::string(list->lines[1].text), exact);
    noticePost(state, list, (exact + "bcd").c_str(), 1);
    EXPECT_EQ(std::string(list->lines[1].text), exact);
    noticeListFree(list);
    EXPECT_EQ(noticeListNew(0, 2), nullptr);
    EXPECT_EQ(noticeListNew(21, 2), nullptr);
}

TEST_F(Notices, UnexpiredLinesAreDrawn16PixelsApartAndExpiredOnesTakeNoRoom) {
    state->lastFrameTime = 1000.0f;
    // The rows one line covers, drawn alone.
    NoticeList* one = noticeListNew(1, 2);
    noticePost(state, one, "Wq", 5000);
    clearFrame();
    EXPECT_TRUE(noticeDraw(state, state->mainFrame, one, 2, 2));
    const std::vector<int> single = drawnRows();
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single.front(), 2);
    noticeListFree(one);

    NoticeList* list = noticeListNew(12, 2);
    for (int i = 0; i < 12; ++i) {
        const bool live = i == 0 || i == 5 || i == 11;
        noticePost(state, list, "Wq", live ? 5000 : 1000);
    }
    clearFrame();
    EXPECT_TRUE(noticeDraw(state, state->mainFrame, list, 2, 2));
    // Three lines at y = 2, 18 and 34: the last ends 32 rows below the first.
    const std::vector<int> three = drawnRows();
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three.front(), 2);
    EXPECT_EQ(three.back(), single.back() + 32);
    EXPECT_TRUE(noticePending(list));

    // Once all have expired, the next draw draws nothing and clears pending.
    state->lastFrameTime = 5000.0f;
    clearFrame();
    EXPECT_FALSE(noticeDraw(state, state->mainFrame, list, 2, 2));
    EXPECT_FALSE(noticePending(list));
    EXPECT_TRUE(drawnRows().empty());
    noticeListFree(list);
}

TEST_F(Notices, ALineAlreadyExpiredIsNeverDrawnButSetsPendingUntilTheNextDraw) {
    NoticeList* list = state->statusNotices;
    state->lastFrameTime = 9000.0f;
    noticePost(state, list, "late", 8000);
    EXPECT_TRUE(noticePending(list));
    clearFrame();
    EXPECT_FALSE(noticeDraw(state, state->mainFrame, list, 2, 2));
    EXPECT_FALSE(noticePending(list));
    EXPECT_TRUE(drawnRows().empty());
}

TEST_F(Notices, CaptionStyleCentresEachLine) {
    NoticeList* list = noticeListNew(12, 1);
    state->lastFrameTime = 0.0f;
    noticePost(state, list, "centre", 100);
    clearFrame();
    EXPECT_TRUE(noticeDraw(state, state->mainFrame, list, 2, 2));
    Frame* f = state->mainFrame;
    int left = f->width, right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < f->width; ++x)
            if ((f->ops->getPixel(f, x, y) & 0xFFFFFF) != 0) {
                if (x < left) left = x;
                if (x > right) right = x;
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, f->width / 2.0, 3.0);
    noticeListFree(list);
}

TEST_F(Notices, StatusMessagesShowOverEveryPageForTenSeconds) {
    state->lastFrameTime = static_cast<float>(nowMs(state));
    const uint32_t before = nowMs(state);
    postStatus(state, "volume %d%%", 55);
    postStatus(state, "%s", "");  // empty: nothing posted
    NoticeList* list = state->statusNotices;
    EXPECT_STREQ(list->lines[15].text, "volume 55%");
    EXPECT_STREQ(list->lines[14].text, "");
    EXPECT_GE(list->lines[15].expiry, before + 10000u);
    EXPECT_LE(list->lines[15].expiry, nowMs(state) + 10001u);

    for (PageId page : {kPageAccess, kPageClock}) {
        showPage(state, page);
        renderTurn();
        Frame* f = state->mainFrame;
        bool drawn = false;
        for (int x = 2; x < 60 && !drawn; ++x) drawn = f->ops->getPixel(f, x, 8) != 0;
        EXPECT_TRUE(drawn) << "page " << page;
    }
    // Ten seconds on, it is gone.
    state->lastFrameTime = static_cast<float>(list->lines[15].expiry);
    showPage(state, kPageAccess);
    renderTurn();
    std::vector<uint32_t> withOld(frameRow(state->mainFrame, 0), frameRow(state->mainFrame, 20));
    NoticeList* saved = state->statusNotices;
    state->statusNotices = nullptr;
    renderTurn();
    std::vector<uint32_t> without(frameRow(state->mainFrame, 0), frameRow(state->mainFrame, 20));
    state->statusNotices = saved;
    EXPECT_EQ(withOld, without);
    postStatus(state, "no list, no crash");
}

}  // namespace
