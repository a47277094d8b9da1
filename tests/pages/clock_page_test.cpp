/*
 * Tests the clock page through its hand angles, its drawn picture, the touch that leaves it and an
 * opening without images. The drawing tests hand a made-up time straight to clockPageDraw, so no
 * result depends on the real clock. The input test starts with the fixture's tap and then calls
 * clockPageInput itself, to choose the gesture id and the event kind.
 */
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pages/clock_page.h"

namespace {

using ClockPage = PageFixture;

std::tm at(int h, int m, int s) {
    std::tm t{};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// Angles are degrees from twelve. The hour hand runs on past 360 in the afternoon: 15:30 gives 15
// * 30 + 30 * 0.5 = 465, the same direction as 105. Seconds leave the minute hand alone, so
// 23:59:30 keeps it at 59 * 6 = 354.
TEST_F(ClockPage, HandAnglesFollowTheTimeAndTheHourHandTurnsTwiceADay) {
    const struct {
        int h, m, s;
        double hour, minute, second;
    } cases[] = {
        {3, 30, 0, 105.0, 180.0, 0.0},
        {15, 30, 0, 465.0, 180.0, 0.0},
        {0, 0, 59, 0.0, 0.0, 354.0},
        {23, 59, 30, 719.5, 354.0, 180.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(clockHourAngle(c.h, c.m), c.hour) << c.h << ":" << c.m;
        EXPECT_DOUBLE_EQ(clockMinuteAngle(c.m), c.minute);
        EXPECT_DOUBLE_EQ(clockSecondAngle(c.s), c.second);
    }
}

class ClockDrawing : public PageFixture {
protected:
    std::vector<uint32_t> draw(const std::tm& time) {
        Frame* frame = state->display.mainFrame;
        clearFrame();
        clockPageDraw(state, frame, static_cast<ClockData*>(pageData(state, kPageClock)), time);
        // The range ends one past the last row, which needs the rows to follow each other in
        // memory without gaps. Being a copy, it survives the next draw.
        return std::vector<uint32_t>(frameRow(frame, 0), frameRow(frame, frame->height));
    }
};

TEST_F(ClockDrawing, ShowsHalfPastThree) {
    draw(at(3, 30, 0));
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "clock-033000"));
}

TEST_F(ClockDrawing, TheSecondHandIsLeftOutWhileIdle) {
    const std::vector<uint32_t> awake15 = draw(at(3, 30, 15));
    const std::vector<uint32_t> awake45 = draw(at(3, 30, 45));
    EXPECT_NE(awake15, awake45);
    state->timing.activityArmed.store(0);
    const std::vector<uint32_t> idle15 = draw(at(3, 30, 15));
    const std::vector<uint32_t> idle45 = draw(at(3, 30, 45));
    EXPECT_EQ(idle15, idle45);
    EXPECT_NE(idle15, awake15);
}

TEST_F(ClockPage, ATouchAnywhereGoesBackOncePerPress) {
    showPage(state, kPageAccess);
    showPage(state, kPageClock);
    EXPECT_EQ(tap(5, 5, 50), 1);  // a bounce is not a touch
    EXPECT_EQ(currentPage(state), kPageClock);
    EXPECT_EQ(tap(300, 230), -1);
    EXPECT_EQ(currentPage(state), kPageAccess);

    // The interval is long enough for a press, so the repeated gesture id alone must cause the
    // refusal. Further down a new id comes with a release, which must not count either.
    InputEvent old{};
    old.interval = 1000;
    old.gestureId = gesture;  // the press already taken
    showPage(state, kPageClock);
    EXPECT_EQ(clockPageInput(&old, kEventPress, state), 1);
    EXPECT_EQ(currentPage(state), kPageClock);
    old.gestureId = gesture + 1;
    EXPECT_EQ(clockPageInput(&old, kEventRelease, state), 1);
    EXPECT_EQ(currentPage(state), kPageClock);
}

TEST_F(ClockPage, WithoutItsImagesThePageStillOpensAndCanBeLeft) {
    // A folder of qrbskin/ that holds no clock images (a skin that is not
    // there at all would give way to the default one).
    state->ui.skinName = strdup("data");
    ClockData data{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(clockPageOpen(state, state->display.mainFrame, &data), 1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("unable to load image 'clock/hr.png'"), std::string::npos) << said;
    clearFrame();
    clockPageDraw(state, state->display.mainFrame, &data, at(3, 30, 0));
    const uint32_t* p = frameRow(state->display.mainFrame, 0);
    EXPECT_EQ(std::count(p, p + 320 * 240, 0u), 320 * 240);  // nothing to draw
    clockPageClose(state, state->display.mainFrame, &data);
}

}  // namespace
