/*
 * Checks the fixed-size queue that carries input events to the thread delivering them to the
 * current page. A push puts an event into a free slot with a stamp; a reader copies out everything
 * queued at once and then picks from its copy by age, so slot positions say nothing about order.
 * The queue tests do both on one thread, while the last test runs the real input threads and
 * records what the page callback gets. Pushes count only while the running flag is set, so it must
 * be up before the first push.
 */
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "app/handlers.h"
#include "core/main_loop.h"
#include "input/input_queue.h"
#include "input/input_thread.h"
#include "support/temp_dir.h"

namespace {

// Provides the queue with its mutex and event but starts no threads, so nothing else takes events
// and each test sees exactly what it pushed.
class InputQueueTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        state->threads.queue = inputQueueNew();
        state->threads.queueMutex = mutexCreate();
        state->threads.queueEvent = eventCreate();
    }
    void TearDown() override {
        eventFree(state->threads.queueEvent);
        mutexFree(state->threads.queueMutex);
        // The pointers are cleared so that the base class finds no freed objects in the state.
        state->threads.queueEvent = nullptr;
        state->threads.queueMutex = nullptr;
        inputQueueFree(state->threads.queue);
        state->threads.queue = nullptr;
        CoreFixture::TearDown();
    }
    // The x coordinate serves as the event's label; the other fields stay zero.
    void push(int x, int32_t kind = kEventPress) {
        InputEvent ev{};
        ev.x = x;
        inputQueuePushLocked(state, ev, kind);
    }
};

TEST_F(InputQueueTest, HoldsOneHundredTwentyEightAndDropsThe129th) {
    // A full queue refuses the new event and keeps the old ones: 0 to 127 stay and 128 is lost.
    for (int i = 0; i < 129; ++i) push(i);
    InputSlot copy[kInputQueueSlots];
    ASSERT_EQ(inputQueueTakeAll(state, copy), 128);
    std::vector<int> xs;
    while (InputSlot* slot = inputQueueNextOldest(copy, 128)) xs.push_back(slot->event.x);
    ASSERT_EQ(xs.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(xs[i], i);
    // Freed slots take new events again.
    push(500);
    ASSERT_GE(inputQueueTakeAll(state, copy), 1);
    EXPECT_EQ(inputQueueNextOldest(copy, 128)->event.x, 500);
}

TEST_F(InputQueueTest, OrderFollowsPushesNotSlots) {
    push(1);
    push(2);
    push(3);
    InputSlot copy[kInputQueueSlots];
    inputQueueTakeAll(state, copy);
    push(4);  // lands in slot 0 with a later stamp
    push(5);
    // The first three events were taken but not read from the copy, and the array is used again.
    // The count returned here therefore bounds the search, not the size of the array.
    int n = inputQueueTakeAll(state, copy);
    std::vector<int> xs;
    while (InputSlot* slot = inputQueueNextOldest(copy, n)) xs.push_back(slot->event.x);
    EXPECT_EQ(xs, (std::vector<int>{4, 5}));
}

TEST_F(InputQueueTest, NothingIsQueuedWhileStopped) {
    state->loop.running.store(0);
    push(1);
    InputSlot copy[kInputQueueSlots];
    EXPECT_EQ(inputQueueTakeAll(state, copy), 0);
    // A timeout of zero only polls: the refused push must not signal a waiting reader either.
    EXPECT_EQ(eventWait(state->threads.queueEvent, 0), 0);
}

std::mutex gMutex;
std::vector<int> gDelivered;
int32_t recordInput(InputEvent* ev, int32_t, void*) {
    std::lock_guard<std::mutex> lock(gMutex);
    gDelivered.push_back(ev->x);
    return 1;
}

// Builds its state by hand instead of using the fixture, and so frees each piece itself at the
// end.
TEST(InputThread, DeliversQueuedEventsToThePageInPushOrder) {
    TempDir runtime;
    setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
    AppState* state = appStateNew();
    ASSERT_NE(state, nullptr);
    state->loop.tickEvent = eventCreate();
    state->video.frameReadyEvent = eventCreate();
    resetHistory(state);
    appInstallHandlers(state);
    showPage(state, kPageAccess);
    ASSERT_EQ(registerPage(state, "Page access", kPageAccess, nullptr, nullptr, nullptr, nullptr, 0,
                           recordInput, state),
              1);
    state->pages[0].inputFlags |= kCbCallable;
    gDelivered.clear();
    state->loop.running.store(1);
    ASSERT_EQ(inputThreadsStart(state), 1);
    for (int i = 0; i < 20; ++i) {
        InputEvent ev{};
        ev.x = i;
        ev.interval = 1000;
        // Releases pass the press filter on this page; presses would all
        // count as separate gestures too, but releases show the order alone.
        inputQueuePushLocked(state, ev, i == 0 ? kEventPress : kEventRelease);
    }
    // Waits up to one second and stops as soon as all 20 have arrived. Running out of time is not
    // reported here; the comparison after the threads have stopped shows what is missing.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (gDelivered.size() == 20) break;
        }
        platSleepMs(5);
    }
    state->loop.running.store(0);
    inputThreadsStop(state);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(gDelivered, expected);
    // What the state points to is freed first, as the pointers are lost with the state.
    std::free(state->pages[0].name);
    eventFree(state->loop.tickEvent);
    eventFree(state->video.frameReadyEvent);
    inputQueueFree(state->threads.queue);
    appStateFree(state);
    unsetenv("QUORBEL_RUNTIME_DIR");
}

}  // namespace
