// The sleep timer on real libvlc playing a real file, driven by a clock of
// the test's own: notices, the fade over the last half minute, the pause.
#include "media/sleep_timer.h"

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>

#include "media/player_session.h"
#include "media_fixture.h"

namespace {

class SleepTimerTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        timer = sleepTimerNew(state, false);
        ASSERT_NE(timer, nullptr);
        ASSERT_EQ(open(mediaFile("long.mp4"), 0), 1);
        ASSERT_TRUE(pumpUntil([&] { return state->player->position.load() > 0.0f; }, 3000));
        ASSERT_EQ(playerSetVolume(state->player, 80), 80);
    }
    void TearDown() override {
        sleepTimerFree(timer);
        MediaFixture::TearDown();
    }
    int volume() { return state->player->volume.load(); }
    int32_t playState() { return state->player->playState.load(); }

    SleepTimer* timer = nullptr;
    const uint64_t t0 = 1000000;  // any start: the timer only counts from it
    const uint64_t end = t0 + 15 * 60000;
};

TEST_F(SleepTimerTest, WarnsAMinuteBeforeFadesOverTheLastHalfMinuteAndPauses) {
    sleepTimerSet(timer, 15, t0);
    EXPECT_TRUE(posted("sleep timer: pause in 15:00"));
    EXPECT_EQ(sleepTimerLeftMs(timer, t0 + 60000), 14 * 60000);

    sleepTimerTick(timer, end - kSleepWarnMs - 1000);
    EXPECT_FALSE(posted("pause in 1:0"));
    EXPECT_EQ(volume(), 80);
    sleepTimerTick(timer, end - kSleepWarnMs);
    EXPECT_TRUE(posted("sleep timer: pause in 1:00"));
    EXPECT_EQ(volume(), 80) << "no fade before the last half minute";

    const struct {
        int64_t leftMs;
        int volume;
    } fade[] = {{30000, 80}, {20000, 53}, {7500, 20}, {1000, 2}};
    for (const auto& step : fade) {
        SCOPED_TRACE(step.leftMs);
        sleepTimerTick(timer, end - static_cast<uint64_t>(step.leftMs));
        EXPECT_EQ(volume(), step.volume);
        EXPECT_EQ(playState(), kPlayPlaying);
    }

    sleepTimerTick(timer, end);
    EXPECT_EQ(playState(), kPlayPaused);
    EXPECT_TRUE(posted("sleep timer: paused"));
    EXPECT_EQ(volume(), 80) << "the next play is heard again";
    EXPECT_EQ(sleepTimerLeftMs(timer, end), -1);
    // Once over, later ticks do nothing: the user's play stays playing.
    // libvlc reports the pause after the fact, so the play is taken as
    // begun once the position moves on again.
    const float pausedAt = state->player->position.load();
    playerTogglePause(state->player);
    ASSERT_TRUE(pumpUntil(
        [&] { return playState() == kPlayPlaying && state->player->position.load() > pausedAt; },
        3000));
    sleepTimerTick(timer, end + 5000);
    EXPECT_EQ(playState(), kPlayPlaying);
}

TEST_F(SleepTimerTest, AOneMinuteTimerTellsItsTimeOnce) {
    auto timesPosted = [&](const char* text) {
        NoticeList* list = state->ui.statusNotices;
        mutexLock(list->lock);
        int n = 0;
        for (int i = 0; i < list->lineCount; ++i) n += std::strcmp(list->lines[i].text, text) == 0;
        mutexUnlock(list->lock);
        return n;
    };
    sleepTimerSet(timer, 1, t0);
    for (uint64_t t = t0 + 1000; t < t0 + 30000; t += 1000) sleepTimerTick(timer, t);
    EXPECT_EQ(timesPosted("sleep timer: pause in 1:00"), 1);
    EXPECT_EQ(timesPosted("sleep timer: pause in 0:59"), 0);
    sleepTimerTick(timer, t0 + 60000);
    EXPECT_EQ(playState(), kPlayPaused);
}

TEST_F(SleepTimerTest, TurnedOffDuringTheFadeItGivesTheVolumeBack) {
    sleepTimerSet(timer, 15, t0);
    sleepTimerTick(timer, end - 15000);
    EXPECT_EQ(volume(), 40);
    sleepTimerSet(timer, 0, end - 14000);
    EXPECT_TRUE(posted("sleep timer off"));
    EXPECT_EQ(volume(), 80);
    sleepTimerTick(timer, end + 1000);
    EXPECT_EQ(playState(), kPlayPlaying);

    // Set again later, it counts from the new time.
    sleepTimerSet(timer, 30, end);
    sleepTimerTick(timer, end + 15 * 60000);
    EXPECT_EQ(playState(), kPlayPlaying);
    EXPECT_EQ(sleepTimerLeftMs(timer, end + 15 * 60000), 15 * 60000);
}

// The threads of this process named as the periodic timers name theirs.
int timerThreads() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            n += std::getline(comm, name) && name == "qrb-timer";
        }
        closedir(dir);
    }
    return n;
}

// A timer that ticks itself wakes only while it is set: an idle player has
// no thread waking every second for nothing.
TEST_F(SleepTimerTest, ItsOwnWakeRunsOnlyWhileItIsSet) {
    const int before = timerThreads();
    SleepTimer* waking = sleepTimerNew(state, true);
    ASSERT_NE(waking, nullptr);
    EXPECT_EQ(timerThreads(), before);
    sleepTimerSet(waking, 5, sleepTimerNowMs());
    EXPECT_TRUE(pumpUntil([&] { return timerThreads() == before + 1; }, 3000));
    sleepTimerSet(waking, 0, sleepTimerNowMs());
    EXPECT_TRUE(pumpUntil([&] { return timerThreads() == before; }, 3000));
    sleepTimerSet(waking, 5, sleepTimerNowMs());
    EXPECT_EQ(sleepTimerMinutes(waking), 5);
    sleepTimerFree(waking);  // while set: the wake goes with it
    EXPECT_TRUE(pumpUntil([&] { return timerThreads() == before; }, 3000));
}

}  // namespace
