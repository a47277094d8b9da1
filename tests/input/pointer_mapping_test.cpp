// The pointer mapping of cursor mode, fed with synthetic hook messages on
// the stand-in desktop (1024 x 768) of the window-system-free hook backend.
#include <vector>

#include "../core/core_fixture.h"
#include "core/cursor_mode.h"
#include "hook/hook.h"
#include "input/input_queue.h"
#include "input/pointer_mapping.h"

namespace {

// The parts of a queued slot that the mapping decides, flattened so that whole sequences can be
// compared at once.
struct Queued {
    int x, y, kind, interval, penUp;
    bool operator==(const Queued& o) const {
        return x == o.x && y == o.y && kind == o.kind && interval == o.interval && penUp == o.penUp;
    }
};
std::ostream& operator<<(std::ostream& os, const Queued& q) {
    // The kind is a set of flags and reads best in hex; the stream is switched back to decimal for
    // the numbers after it.
    return os << "{" << q.x << "," << q.y << " kind " << std::hex << q.kind << std::dec
              << " interval " << q.interval << " up " << q.penUp << "}";
}

class PointerMapping : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        hookClose();  // the stand-in desktop, whatever ran before
        state->threads.queue = inputQueueNew();
        state->threads.queueMutex = mutexCreate();
        state->threads.queueEvent = eventCreate();
        state->display.mainFrame = lNewFrame(nullptr, 320, 240, 7);
        ASSERT_NE(state->display.mainFrame, nullptr);
        // A start far from every edge: a first move reported here is anchored where it is, with
        // nothing left over to move the cursor.
        hookPointerSet(500, 400);
    }
    void TearDown() override {
        lDeleteFrame(state->display.mainFrame);
        inputQueueFree(state->threads.queue);
        eventFree(state->threads.queueEvent);
        mutexFree(state->threads.queueMutex);
        state->threads.queue = nullptr;
        CoreFixture::TearDown();
    }
    // The result is 1 when the mapping keeps the message for itself and 0 when it lets it through
    // to the desktop.
    int send(int message, int x, int y) { return pointerMouseCallback(state, message, x, y); }
    // Taking empties the queue, so each call returns only what was queued since the last one,
    // oldest first.
    std::vector<Queued> taken() {
        InputSlot copy[kInputQueueSlots];
        const int n = inputQueueTakeAll(state, copy);
        std::vector<Queued> out;
        while (InputSlot* s = inputQueueNextOldest(copy, n)) {
            out.push_back({s->event.x, s->event.y, s->kind, s->event.interval, s->event.penUp});
        }
        return out;
    }
    void expectCursor(int x, int y) {
        EXPECT_EQ(state->cursor.x.load(), x);
        EXPECT_EQ(state->cursor.y.load(), y);
    }
    void expectPointer(int x, int y) {
        int px = -1, py = -1;
        ASSERT_EQ(hookPointerGet(&px, &py), 1);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
    }
};

constexpr int kPress = kEventPress | kEventFromPointer;
constexpr int kDrag = kEventDrag | kEventFromPointer;
constexpr int kRelease = kEventRelease | kEventFromPointer;

TEST_F(PointerMapping, TheFirstMoveAnchorsInsideTheScreenAndCountsWhatLayBeyond) {
    state->cursor.mode.store(-1);
    EXPECT_EQ(send(kMouseMove, 1020, 5), 1);
    // Held 15 px inside the edges; the 11 px right and 10 px up beyond that
    // still move the cursor from the centre.
    expectPointer(1009, 15);
    // The first move turns the waiting mode -1 into 1. On the 1024 x 768 desktop, x 1020 is held
    // at 1024 - 15 = 1009, which leaves 11, and y 5 is held at 15, which leaves -10.
    EXPECT_EQ(state->cursor.mode.load(), 1);
    expectCursor(160 + 11, 120 - 10);
    // Later moves count from the anchor, where the hook keeps the pointer.
    send(kMouseMove, 1009 - 30, 15 + 7);
    expectCursor(171 - 30, 110 + 7);
    EXPECT_TRUE(taken().empty()) << "moves with no button down queue nothing";
}

TEST_F(PointerMapping, TheCursorStaysInTheFrameHoweverFarTheMouseGoes) {
    struct Case {
        int dx, dy, x, y;
    };
    // The cases build on each other, as the cursor stays where the last one put it: right edge,
    // then bottom corner, then top left. The last case shows that movement lost at an edge is not
    // saved up: 12,7 from the corner counts at once.
    const Case cases[] = {
        {5000, 0, 319, 120}, {0, 5000, 319, 239}, {-90000, -90000, 0, 0}, {12, 7, 12, 7}};
    state->cursor.mode.store(-1);
    send(kMouseMove, 500, 400);
    for (const Case& c : cases) {
        send(kMouseMove, 500 + c.dx, 400 + c.dy);
        expectCursor(c.x, c.y);
    }
}

TEST_F(PointerMapping, AClickIsATapAndAHeldMoveDragsUntilTheRelease) {
    state->cursor.mode.store(-1);
    send(kMouseMove, 500, 400);
    send(kMouseLeftDown, 500, 400);
    // The button going down already queues the whole tap, a press and its release, before it is
    // known whether a drag follows.
    EXPECT_EQ(taken(),
              (std::vector<Queued>{{160, 120, kPress, 1000, 0}, {160, 120, kRelease, 10, 1}}));
    EXPECT_EQ(state->cursor.pressState.load(), 1);
    send(kMouseMove, 510, 400);
    // The message has x back at the anchor's 500, which means no sideways movement: the cursor
    // stays at x 170 and only goes up by 5.
    send(kMouseMove, 500, 395);  // each move counts from the anchor
    // The release is queued at the cursor's position 170,115; the position in the message plays no
    // part.
    send(kMouseLeftUp, 500, 400);
    EXPECT_EQ(taken(),
              (std::vector<Queued>{
                  {170, 120, kDrag, 10, 1}, {170, 115, kDrag, 10, 1}, {170, 115, kRelease, 5, 1}}));
    EXPECT_EQ(state->cursor.pressState.load(), 0);
    // A click without a drag needs no second release.
    send(kMouseLeftDown, 500, 400);
    // Both events come from the button going down; letting it go without a drag queues nothing.
    send(kMouseLeftUp, 500, 400);
    EXPECT_EQ(taken().size(), 2u);
}

TEST_F(PointerMapping, TheRightButtonReanchorsAndCentres) {
    state->cursor.mode.store(-1);
    send(kMouseMove, 500, 400);
    send(kMouseMove, 540, 400);
    // The pointer is held 15 px inside the edges, at 15 and 768 - 15 = 753. Unlike on the first
    // move, the 12 px and 7 px beyond that are not counted, and the cursor lands exactly in the
    // centre.
    send(kMouseRightDown, 3, 760);
    expectPointer(15, 753);
    expectCursor(160, 120);
    send(kMouseMove, 15 + 4, 753);
    expectCursor(164, 120);
}

TEST_F(PointerMapping, AStoppingProgramLetsEverythingThrough) {
    // With the running flag down the callback neither queues an event nor moves the pointer.
    state->loop.running.store(0);
    EXPECT_EQ(send(kMouseLeftDown, 500, 400), 0);
    EXPECT_EQ(send(kMouseMove, 900, 400), 0);
    EXPECT_TRUE(taken().empty());
    expectPointer(500, 400);
}

TEST_F(PointerMapping, LeavingCursorModeEndsADragAndGivesThePointerBack) {
    // Sets up by hand a drag in progress at 30,40, with 700,80 saved as the place to return the
    // pointer to.
    state->cursor.mode.store(1);
    state->cursor.savedX = 700;
    state->cursor.savedY = 80;
    state->cursor.pressState.store(2);
    state->cursor.x.store(30);
    state->cursor.y.store(40);
    // Without a window system there is no hook to install: the toggle only
    // ends the drag and cursor mode stays off.
    cursorModeToggle(state);
    EXPECT_EQ(taken(), (std::vector<Queued>{{30, 40, kRelease, 5, 1}}));
    EXPECT_EQ(state->cursor.pressState.load(), 0);
    EXPECT_EQ(mHookGetState(), 0);
    // Leaving is what puts the pointer back; the toggle above has only queued the release that
    // ends the drag.
    cursorModeLeave(state);
    EXPECT_EQ(state->cursor.mode.load(), 0);
    expectPointer(700, 80);
}

}  // namespace
