/*
 * Drives the action scheduler and the frame timer by hand and checks what ran and what was
 * signalled. A test arms an action with an id and a delay, then calls runDueActions with a clock
 * value of its own choosing, so due times are reached without sleeping. The handlers append to one
 * global list, whose order and length show which actions ran and how often. Wake-ups are checked
 * by polling the events, and a wait that succeeds also uses up the signal. The timer tests do use
 * real time, with waits several periods long.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "core_fixture.h"
#include "ui/controls.h"

namespace {

// Global because a handler receives just the AppState. It needs no lock: handlers run inside
// runDueActions, which the tests call on their own thread.
std::vector<int> gRan;
void record7(AppState*) {
    gRan.push_back(7);
}
void record3(AppState*) {
    gRan.push_back(3);
}
void record13(AppState*) {
    gRan.push_back(13);
}

class Scheduler : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The list outlives a test, so runs left from the previous one would be counted here.
        gRan.clear();
        state->actions[3].handler = record3;
        state->actions[7].handler = record7;
        state->actions[13].handler = record13;
    }
};

TEST_F(Scheduler, DueActionsRunInIdOrderOncePerTurn) {
    scheduleAction(state, 7, 0);
    scheduleAction(state, 3, 0);
    scheduleAction(state, 7, 0);  // armed twice: runs on two turns
    // Read after the armings, so both actions are already due. The same value is passed to each
    // turn, so the second run of 7 comes from its remaining count and not from time passing.
    const uint32_t now = nowMs(state);
    runDueActions(state, now);
    EXPECT_EQ(gRan, (std::vector<int>{3, 7}));
    runDueActions(state, now);
    EXPECT_EQ(gRan, (std::vector<int>{3, 7, 7}));
    runDueActions(state, now);
    EXPECT_EQ(gRan.size(), 3u);
}

TEST_F(Scheduler, AnActionWaitsForItsDueTimeAndTheLaterArmingWins) {
    scheduleAction(state, 7, 100);
    const uint64_t firstDue = state->actions[7].dueTime.load();
    scheduleAction(state, 7, 500);
    const uint64_t due = state->actions[7].dueTime.load();
    // The second arming happens no earlier than the first and asks for 500 instead of 100 ms,
    // hence at least 400 more.
    EXPECT_GE(due, firstDue + 400);
    // This moment is well past the first due time, so an empty list proves that the later arming
    // replaced it.
    runDueActions(state, static_cast<uint32_t>(due - 1));
    EXPECT_TRUE(gRan.empty());
    runDueActions(state, static_cast<uint32_t>(due));
    runDueActions(state, static_cast<uint32_t>(due));
    EXPECT_EQ(gRan, (std::vector<int>{7, 7}));
}

TEST_F(Scheduler, ZeroDelaySetsFrameReadyAndEveryArmingWakesTheLoop) {
    scheduleAction(state, 3, 0);
    EXPECT_EQ(eventWait(state->video.frameReadyEvent, 0), 1);
    EXPECT_EQ(eventWait(state->loop.tickEvent, 0), 1);
    scheduleAction(state, 3, 10);
    // The waits above used up both signals; a delayed arming sets the tick event again but not
    // this one.
    EXPECT_EQ(eventWait(state->video.frameReadyEvent, 0), 0);
    EXPECT_EQ(eventWait(state->loop.tickEvent, 0), 1) << "to wait no longer than its due time";
}

TEST_F(Scheduler, TheTimeUntilTheFirstArmedActionIsDue) {
    const uint32_t now = nowMs(state);
    EXPECT_EQ(actionsMsUntilDue(state, now), -1) << "none armed";
    scheduleAction(state, 7, 5000);
    scheduleAction(state, 3, 300);
    const int64_t left = actionsMsUntilDue(state, now);
    EXPECT_GE(left, 290);
    // The time left is counted from `now`, read before the arming, so it may exceed 300 by
    // whatever time has passed since.
    EXPECT_LE(left, 300 + static_cast<int64_t>(nowMs(state) - now));
    EXPECT_EQ(actionsMsUntilDue(state, now + 400), 0) << "one is due";
}

TEST_F(Scheduler, NothingRunsWhileStoppedButArmingStillCounts) {
    state->loop.running.store(0);
    scheduleAction(state, 7, 0);
    scheduleAction(state, 7, 0);
    // A second past the due time, so the cleared running flag is what holds the actions back.
    runDueActions(state, nowMs(state) + 1000);
    EXPECT_TRUE(gRan.empty());
    EXPECT_EQ(state->actions[7].pendingCount.load(), 2);
}

TEST_F(Scheduler, QuitStopsTheRestOfTheTurn) {
    state->actions[13].handler = [](AppState* s) {
        gRan.push_back(13);
        s->loop.running.store(0);
    };
    // Action 14 is due as well and follows 13 in id order; had it run, a 7 would stand in the
    // list.
    state->actions[14].handler = record7;
    scheduleAction(state, 13, 0);
    scheduleAction(state, 14, 0);
    runDueActions(state, nowMs(state));
    EXPECT_EQ(gRan, (std::vector<int>{13}));
}

TEST_F(Scheduler, ArmingFromManyThreadsLosesNoCount) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 1000; ++i) scheduleAction(state, 3, 0);
        });
    int runs = 0;
    // Four threads arm 1000 times each and a turn runs the action once at most. A lost count would
    // keep this loop from ending.
    while (runs < 4000) {
        const size_t before = gRan.size();
        runDueActions(state, nowMs(state) + 1);
        runs += static_cast<int>(gRan.size() - before);
        if (gRan.size() == before) std::this_thread::yield();
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(state->actions[3].pendingCount.load(), 0);
}

struct TimerCase {
    double rate;
    bool starts;
};
// Readable names for the cases in test listings.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << "rate " << c.rate;
}

class FrameTimerRates : public CoreFixture, public ::testing::WithParamInterface<TimerCase> {};

// The rate is in ticks per second: 1000 gives 1 ms and still starts, 1001 falls below 1 ms and
// does not, 0.1 gives ten seconds. The kill is also made where no timer started, and must leave 0.
TEST_P(FrameTimerRates, TimerStartsOnlyForARealPeriod) {
    startFrameTimer(state, GetParam().rate);
    EXPECT_EQ(state->loop.frameTimer.load() != 0, GetParam().starts) << GetParam().rate;
    killFrameTimer(state);
    EXPECT_EQ(state->loop.frameTimer.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameTimerRates,
                         ::testing::Values(TimerCase{25, true}, TimerCase{5, true},
                                           TimerCase{1000, true}, TimerCase{1001, false},
                                           TimerCase{0, false}, TimerCase{-5, false},
                                           TimerCase{0.1, true}));

TEST_F(CoreFixture, FrameTimerTicksTheLoopAndStopsWhenKilled) {
    startFrameTimer(state, 200);  // 5 ms
    ASSERT_NE(state->loop.frameTimer.load(), 0u);
    EXPECT_EQ(eventWait(state->loop.tickEvent, 1000), 1);
    // A second tick shows that the timer repeats.
    EXPECT_EQ(eventWait(state->loop.tickEvent, 1000), 1);
    killFrameTimer(state);
    eventWait(state->loop.tickEvent, 0);  // a tick may have landed before the kill
    EXPECT_EQ(eventWait(state->loop.tickEvent, 50), 0);
}

TEST_F(CoreFixture, FrameTimerIsSilentWhileNotRunning) {
    state->loop.running.store(0);
    startFrameTimer(state, 200);
    EXPECT_EQ(eventWait(state->loop.tickEvent, 60), 0);
}

}  // namespace

namespace {

// The toolkit arms the end of a press highlight through the state's host:
// on the core's clock, armed once however often a control is pressed.
TEST_F(Scheduler, TheToolkitArmsTheHighlightEndOnceOnTheCoreClock) {
    UiHost& host = state->ui.host;
    ASSERT_EQ(host.context, state);
    ASSERT_EQ(host.owner, state);
    const uint32_t due = nowMs(state) + kHighlightMs;
    host.armHighlightEnd(host.context, due);
    host.armHighlightEnd(host.context, due);
    const ActionSlot& slot = state->actions[kActionHighlightEnd];
    // Unlike two calls of scheduleAction, which would count 2, arming through the host leaves one
    // pending run.
    EXPECT_EQ(slot.pendingCount.load(), 1);
    EXPECT_EQ(slot.dueTime.load(), due);
    const uint32_t before = nowMs(state);
    const uint32_t now = host.nowMs(host.context);
    EXPECT_GE(now, before);
    EXPECT_LE(now, nowMs(state));
    state->loop.running.store(1);
    EXPECT_TRUE(host.running(host.context));
    state->loop.running.store(0);
    EXPECT_FALSE(host.running(host.context));
    state->cursor.mode = 1;
    EXPECT_TRUE(host.cursorShown(host.context));
}

}  // namespace
