/*
 * Tests the Config page by tapping its buttons at their places on the frame and then reading the
 * application state, the enabled controls and the status notices. The choices of a group are
 * separate controls of which one is enabled at a time, so most checks ask which id of a range is
 * shown. Values set from outside reach the buttons when a frame is rendered, hence the renderTurn
 * calls before such checks. The fixture puts its own sleep timer into the player and passes the
 * times in by hand, so no test waits for minutes to go by.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include "media/sleep_timer.h"
#include "page_fixture.h"
#include "pages/config_page.h"
#include "playing_fixture.h"
#include "support/temp_dir.h"
#include "ui/controls.h"
#include "ui/notices.h"

namespace {

// The Config page among the others, with the console's sleep timer (ticked
// by the test); on the plain pages or with a playing libvlc.
template <typename Base>
class ConfigFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // Base::SetUp can return without a state; the timer then stays null, and TearDown checks
        // the state again before it touches the player. The this-> is needed because the base
        // class depends on the template parameter.
        if (this->state == nullptr) return;
        timer = sleepTimerNew(this->state, false);
        ASSERT_NE(timer, nullptr);
        this->state->player->sleepTimer = timer;
    }
    void TearDown() override {
        // The player lets go of the timer before it is freed, and both happen before the base
        // takes the state down, so nothing is left pointing at a freed timer.
        if (this->state != nullptr) this->state->player->sleepTimer = nullptr;
        sleepTimerFree(timer);
        Base::TearDown();
    }
    ControlList* list() { return controlListOf(&this->state->ui, kPageConfig); }
    // The one enabled control of first..last, -1 when none is.
    int shown(int first, int last) {
        int found = -1;
        for (int id = first; id <= last; ++id) {
            if (!isControlEnabled(list(), id)) continue;
            // Two enabled controls in one group give -2, which no test expects, so an old button
            // left on beside the new one fails the check instead of hiding behind the first match.
            if (found != -1) return -2;
            found = id;
        }
        return found;
    }
    // Taps the middle of the control whether or not it is enabled. Callers therefore pass the id
    // that is shown at the moment; a hidden one would send the tap to whatever control is enabled
    // at that place.
    void press(int id) {
        const Control* c = &list()->controls[id];
        this->tap(controlX(c) + controlWidth(c) / 2, controlY(c) + controlHeight(c) / 2);
    }
    std::string lastStatus() {
        const NoticeList* notices = this->state->ui.statusNotices;
        return notices != nullptr && notices->lineCount > 0
                   ? notices->lines[notices->lineCount - 1].text
                   : "";
    }
    SleepTimer* timer = nullptr;
};

using ConfigPage = ConfigFixture<PageFixture>;
using ConfigSleepChoice = ConfigFixture<PlayingFixture>;

TEST_F(ConfigPage, OpensOnTheDefaultsWithEveryImage) {
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->count, kCfgControlCount);
    for (int id = 0; id < kCfgControlCount; ++id) {
        // The comparison works both ways: the listed ids must have no image, and every other
        // control must have one.
        const bool carriesNone = id == 14 || (id > kCfgSleepOther && id < kCfgClose);
        EXPECT_EQ(list()->controls[id].normal == nullptr, carriesNone) << id;
    }
    EXPECT_EQ(state->fps, 25);
    // The rate buttons go up in steps of 5 from 5, so 25 frames per second is the fifth button,
    // kCfgRateFirst + 4.
    EXPECT_EQ(shown(kCfgRateFirst, kCfgRateLast), 47);
    EXPECT_EQ(shown(kCfgAspectFirst, kCfgAspectLast), 0);
    EXPECT_EQ(shown(kCfgVisualFirst, kCfgVisualLast), kCfgVisualFirst);
    EXPECT_EQ(shown(kCfgSwapOn, kCfgSwapOff), kCfgSwapOff);
    EXPECT_EQ(controlX(&list()->controls[kCfgSleepFirst]), 320 - 145);
    const Control* close = &list()->controls[kCfgClose];
    EXPECT_EQ(controlX(close), 320 - 70);
    // The cast cuts the fraction off: 240 * 0.78 = 187.2 becomes 187, and 240 * 0.36 = 86.4 below
    // becomes 86.
    EXPECT_EQ(controlY(close), static_cast<int>(240 * 0.78));
    EXPECT_EQ(controlY(&list()->controls[kCfgSkinReload]), static_cast<int>(240 * 0.36));
}

TEST_F(ConfigPage, EveryGroupButtonStepsToTheNextValueAndWraps) {
    showPage(state, kPageConfig);
    struct Group {
        int first, last;
        // A pointer to member lets one loop read three different fields of the state.
        int32_t AppState::*value;
        int valueOfFirst;  // the value of the first button
        int valueStep;
    };
    const Group groups[] = {
        {kCfgAspectFirst, kCfgAspectLast, &AppState::aspectMode, 0, 1},
        {kCfgVisualFirst, kCfgVisualLast, &AppState::visual, 0, 1},
        {kCfgRateFirst, kCfgRateLast, &AppState::fps, 5, 5},
    };
    for (const Group& g : groups) {
        const int count = g.last - g.first + 1;
        int at = shown(g.first, g.last);
        ASSERT_GE(at, g.first);
        // Runs count + 1 times, so wherever the group starts, the walk passes the wrap from last
        // to first and ends one button beyond its start.
        for (int step = 0; step <= count; ++step) {
            press(at);
            renderTurn();
            const int next = at == g.last ? g.first : at + 1;
            EXPECT_EQ(shown(g.first, g.last), next) << "after " << at;
            // For the rates, the third button stands for 5 + 2 * 5 = 15; for the other two groups
            // the value is simply the distance from the first button.
            EXPECT_EQ(state->*g.value, g.valueOfFirst + (next - g.first) * g.valueStep);
            at = next;
        }
    }
    // Pressing 40 frames per second gave 5 (the wrap above); the rate is the
    // frame timer's at once.
    configSelectUpdateRate(state, kCfgRateLast);
    // No frame is rendered between this press and the check, so the press itself has to change the
    // rate.
    press(kCfgRateLast);
    EXPECT_EQ(state->fps, 5);
}

TEST_F(ConfigPage, TheTwoStateButtonsToggleAndFollowValuesSetElsewhere) {
    showPage(state, kPageConfig);
    // The button on show names the present state and pressing it gives the opposite one, so the
    // off button is pressed to switch the display on.
    press(kCfgFpsOff);
    EXPECT_EQ(state->showFps, 1);
    EXPECT_EQ(shown(kCfgFpsOn, kCfgFpsOff), kCfgFpsOn);
    press(kCfgFpsOn);
    EXPECT_EQ(state->showFps, 0);
    press(kCfgSwapOff);
    EXPECT_EQ(state->swapRedBlue, 1);
    EXPECT_EQ(shown(kCfgSwapOn, kCfgSwapOff), kCfgSwapOn);
    // A console command or the settings file sets the values; the next frame
    // shows them.
    state->swapRedBlue = 4;
    state->aspectMode = 10;
    state->visual = 8;
    state->fps = 12;  // no button of its own
    renderTurn();
    // Rendering also brings the value itself into range: the 4 set above has become 1.
    EXPECT_EQ(state->swapRedBlue, 1);
    EXPECT_EQ(shown(kCfgAspectFirst, kCfgAspectLast), 10);
    EXPECT_EQ(shown(kCfgVisualFirst, kCfgVisualLast), kCfgVisualLast);
    // A rate between two buttons is not rounded to a neighbour; the whole group goes dark.
    EXPECT_EQ(shown(kCfgRateFirst, kCfgRateLast), -1);
    // Without subtitle tracks the subtitle button stays hidden.
    EXPECT_FALSE(isControlEnabled(list(), kCfgSubtitles));
}

TEST_F(ConfigPage, TheVisualButtonReopensTheMediumAndCloseGoesBack) {
    showPage(state, kPageAccess);
    showPage(state, kPageConfig);
    // Taken before the press because the check is for one more request than before, whatever was
    // already pending.
    const uint32_t pending = state->actions[kActionRestartInPlace].pendingCount.load();
    press(kCfgVisualFirst);
    EXPECT_EQ(state->visual, 1);
    EXPECT_EQ(state->actions[kActionRestartInPlace].pendingCount.load(), pending + 1);
    press(kCfgClose);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

// Each tap arms the console's timer with the next choice, counted from the
// tap; off stops it; the last one pauses the playing track at its end.
TEST_F(ConfigSleepChoice, EachTapArmsTheNextChoiceOffStopsItAndTheTimerPauses) {
    queue({"album/03 third.flac"});
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    // The timer has to pause something at the end of the test, so the track must really be playing
    // before the taps begin.
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    const int32_t startUpMinutes = state->sleepMinutes;
    showPage(state, kPageConfig);
    renderTurn();
    const struct {
        int32_t minutes;
        const char* notice;
    } taps[] = {{15, "sleep timer: pause in 15:00"},
                {30, "sleep timer: pause in 30:00"},
                {60, "sleep timer: pause in 60:00"},
                {90, "sleep timer: pause in 90:00"},
                {0, "sleep timer off"},
                {15, "sleep timer: pause in 15:00"}};
    uint64_t before = 0, after = 0;
    for (const auto& t : taps) {
        SCOPED_TRACE(t.minutes);
        const int button = shown(kCfgSleepFirst, kCfgSleepOther);
        ASSERT_GE(button, kCfgSleepFirst);
        // The press reads the clock itself at some moment between these two readings, so the
        // deadline is known only to lie within them.
        before = sleepTimerNowMs();
        press(button);
        after = sleepTimerNowMs();
        renderTurn();
        EXPECT_EQ(sleepTimerMinutes(timer), t.minutes);
        EXPECT_EQ(lastStatus(), t.notice);
        const int64_t full = int64_t{t.minutes} * 60000;
        const int64_t left = sleepTimerLeftMs(timer, after);
        if (t.minutes == 0) {
            EXPECT_EQ(left, -1);
            // A timer turned off pauses nothing, however late.
            sleepTimerTick(timer, after + 91 * 60000u);
            EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
        } else {
            EXPECT_LE(left, full);
            // If the press took 20 ms, a 15 minute timer has between 899980 and 900000 ms left
            // when asked at the later reading.
            EXPECT_GE(left, full - static_cast<int64_t>(after - before));
        }
    }
    // The list ends on 15 again, after off, which shows that the choices go round. The ticks below
    // use this last timer and its two readings.
    EXPECT_EQ(shown(kCfgSleepFirst, kCfgSleepOther), kCfgSleepFirst + 1);
    EXPECT_EQ(state->sleepMinutes, startUpMinutes)
        << "the start-up setting stays as it is, as after the console's sleep";

    // One millisecond before the earliest possible deadline nothing may happen; the second tick is
    // at the latest possible one, so it must pause however long the press took.
    sleepTimerTick(timer, before + 15 * 60000u - 1);
    EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
    sleepTimerTick(timer, after + 15 * 60000u);
    EXPECT_EQ(state->player->playState.load(), kPlayPaused);
    EXPECT_EQ(lastStatus(), "sleep timer: paused");
    renderTurn();
    EXPECT_EQ(shown(kCfgSleepFirst, kCfgSleepOther), kCfgSleepFirst) << "over: off again";
}

// The button shows the running timer however it was set: a choice as its
// own button, any other length (the console's sleep 45) as "on", from which
// a tap goes on to the next longer choice. Without a timer there is none.
TEST_F(ConfigPage, TheSleepButtonFollowsTheTimerTheConsoleSets) {
    showPage(state, kPageConfig);
    const struct {
        int32_t minutes;
        int button;
    } set[] = {{30, kCfgSleepFirst + 2}, {45, kCfgSleepOther}, {0, kCfgSleepFirst}};
    // The timer is set directly, without a tap, so the button can learn of it only from the
    // rendered frame.
    for (const auto& c : set) {
        sleepTimerSet(timer, c.minutes, sleepTimerNowMs());
        renderTurn();
        EXPECT_EQ(shown(kCfgSleepFirst, kCfgSleepOther), c.button) << c.minutes;
    }
    // The next choice is the first one longer than the running time: 45 goes to 60. From 90
    // upwards there is none, so 90 and 600 both lead to off.
    const struct { int32_t from, next; } steps[] = {{0, 15}, {15, 30}, {45, 60}, {90, 0}, {600, 0}};
    for (const auto& step : steps) EXPECT_EQ(configNextSleepChoice(step.from), step.next);
    sleepTimerSet(timer, 45, sleepTimerNowMs());
    renderTurn();
    press(kCfgSleepOther);
    EXPECT_EQ(sleepTimerMinutes(timer), 60);
    // The choices stand in the order off, 15, 30, 60, 90, which puts 60 three after the first.
    EXPECT_EQ(shown(kCfgSleepFirst, kCfgSleepOther), kCfgSleepFirst + 3);

    // This only hides the timer from the page; the fixture still holds the pointer and frees it in
    // TearDown.
    state->player->sleepTimer = nullptr;
    renderTurn();
    EXPECT_EQ(shown(kCfgSleepFirst, kCfgSleepOther), -1);
    configChooseSleep(state, 30);
    EXPECT_EQ(lastStatus(), "no sleep timer");
}

TEST_F(ConfigPage, WritingWithoutPlaylistsSaysNoTracksWereWritten) {
    showPage(state, kPageConfig);
    press(kCfgWritePlaylists);
    NoticeList* notices = state->ui.statusNotices;
    ASSERT_NE(notices, nullptr);
    EXPECT_STREQ(notices->lines[notices->lineCount - 1].text, "0 tracks written to ''");
}

TEST_F(ConfigPage, DrawsItsButtons) {
    showPage(state, kPageConfig);
    // Both settings differ from the defaults, so the reference picture also proves that the
    // changed buttons are the ones drawn.
    configSetFrameRateDisplay(state, true);
    configSelectAspect(state, 4);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "config-page"));
}

// The pages open on a copy of the skin, so that a test can change its
// files on disk.
class ConfigSkinReload : public ConfigPage {
protected:
    // The skin has to be copied and the directory changed before the pages open, because the skin
    // folder is looked up relative to the working directory. Changing files in the copy leaves the
    // source tree as it was.
    void beforeOpen() override {
        namespace fs = std::filesystem;
        fs::create_directories(skin.file("qrbskin"));
        fs::copy(std::string(QUORBEL_SOURCE_DIR) + "/qrbskin/GlassLite320",
                 skin.file("qrbskin/GlassLite320"), fs::copy_options::recursive);
        ASSERT_EQ(chdir(skin.path().c_str()), 0);
    }
    TempDir skin;
};

TEST_F(ConfigSkinReload, ATitlePressShowsASkinFileChangedOnDisk) {
    showPage(state, kPageConfig);
    const Control* title = &list()->controls[kCfgSkinReload];
    Frame* image = title->normal;
    ASSERT_NE(image, nullptr);
    // The file becomes another picture of the same size: the reload button's
    // image turned upside down.
    Frame* flipped = lNewFrame(state->display.handle, image->width, image->height, image->format);
    ASSERT_NE(flipped, nullptr);
    // Row y goes to height - 1 - y, so in a picture 20 rows high row 0 becomes row 19. The columns
    // stay as they are.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            flipped->ops->setPixel(flipped, x, image->height - 1 - y,
                                   image->ops->getPixel(image, x, y));
    // Saved with its alpha, since the comparison after the reload covers whole pixels,
    // transparency included.
    ASSERT_EQ(lSaveImage(flipped, skin.file("qrbskin/GlassLite320/title.png").c_str(), kPixImagePng,
                         kPixSaveAlpha, 0),
              1);
    // Reads the live image at each call, so the same lambda serves before and after the reload.
    auto differing = [&]() {
        int n = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                n += image->ops->getPixel(image, x, y) != flipped->ops->getPixel(flipped, x, y);
        return n;
    };
    // A picture that looks the same upside down would let the check after the reload pass without
    // any reload.
    ASSERT_GT(differing(), 0) << "the flip changes the picture";
    press(kCfgSkinReload);
    // The reload must refill the existing frame rather than replace it; the image pointer taken
    // above is read again on the next line.
    EXPECT_EQ(title->normal, image) << "the frame keeps its identity";
    EXPECT_EQ(differing(), 0);
    lDeleteFrame(flipped);
}

}  // namespace
