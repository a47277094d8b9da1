// Cursor mode end to end on the test's X server: the trigger utility fires
// the cursor hotkey of the running hotkey thread, the desktop mouse (XTest)
// then drives the panel cursor, and its clicks reach the page as touches.
#include <stdlib.h>

#include <mutex>
#include <vector>

#include "../core/core_fixture.h"
#include "hook/hook.h"
#include "input/input_thread.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x11_client.h"
#include "support/xvfb.h"

namespace {

// One call of the page's input callback. Equality lets a whole sequence be compared in one
// expectation, so a missing, extra or reordered touch fails it, and the stream operator below
// makes such a failure readable.
struct Touch {
    int kind, x, y;
    bool operator==(const Touch& o) const { return kind == o.kind && x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Touch& t) {
    return os << "{" << t.kind << " at " << t.x << "," << t.y << "}";
}

// Guards gTouches, which the page callback fills while the test thread polls it.
std::mutex gLock;
std::vector<Touch> gTouches;

int32_t recordTouch(InputEvent* ev, int32_t kind, void*) {
    std::lock_guard<std::mutex> hold(gLock);
    gTouches.push_back({kind, ev->x, ev->y});
    return 1;
}

class CursorModeX11 : public CoreFixture {
protected:
    // The order matters: the runtime directory, the hotkeys, the frame and the page are all in
    // place before the input threads start. A skip leaves early with started still false, and
    // TearDown runs even then.
    void SetUp() override {
        CoreFixture::SetUp();
        display = testXDisplay();
        if (display == nullptr) GTEST_SKIP() << "no Xvfb";
        setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
        hookClose();
        ASSERT_TRUE(client.open(display));
        state->hotkeys.cursorKey = 'A';
        state->hotkeys.consoleKey = 'L';
        state->hotkeys.snapshotKey = 'S';
        state->fps = 25;
        // The frame size sets the numbers used below: the centre is 160,120 and the last pixel
        // 319,239.
        state->display.mainFrame = lNewFrame(nullptr, 320, 240, 7);
        showPage(state, kPageAccess);
        ASSERT_EQ(registerPage(state, "Page access", kPageAccess, nullptr, nullptr, nullptr,
                               nullptr, 0, recordTouch, state),
                  1);
        state->pages[0].inputFlags |= kCbCallable;
        // The list is global and would otherwise carry over between tests. No lock is needed,
        // since the threads that feed it start on the next line.
        gTouches.clear();
        ASSERT_EQ(inputThreadsStart(state), 1);
        started = true;
    }
    // The running flag goes down before the threads are stopped, and the frame is deleted only
    // afterwards, because the threads may use it until then.
    void TearDown() override {
        if (started) {
            state->loop.running.store(0);
            inputThreadsStop(state);
        }
        lDeleteFrame(state->display.mainFrame);
        client.close();
        unsetenv("QUORBEL_RUNTIME_DIR");
        CoreFixture::TearDown();
    }
    // The trigger presses the hotkey; until the hotkey thread has registered
    // it a press changes nothing, so pressing again is safe.
    bool triggerCursorMode() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            TestProcess trigger;
            if (!testProcessStart(&trigger, {QUORBEL_TRIGGER}, {}, runtime.file("trigger.log")))
                return false;
            EXPECT_EQ(testProcessWait(&trigger, 10000), 1) << "the trigger always ends with 1";
            // Any nonzero mode counts as started: it is -1 while the first move is awaited and 1
            // after it.
            if (testWaitFor(
                    3000,
                    [](void* s) { return static_cast<AppState*>(s)->cursor.mode.load() != 0; },
                    state))
                return true;
        }
        return false;
    }
    // Waits up to five seconds for at least n touches, then returns a copy of all of them. The
    // wait's result is ignored because the caller's comparison shows a shortfall or a surplus. The
    // lock is taken again only after the wait is over, as the polling function locks the same
    // mutex and std::mutex is not recursive.
    std::vector<Touch> touches(size_t n) {
        testWaitFor(
            5000,
            [](void* arg) {
                std::lock_guard<std::mutex> hold(gLock);
                return gTouches.size() >= *static_cast<size_t*>(arg);
            },
            &n);
        std::lock_guard<std::mutex> hold(gLock);
        return gTouches;
    }
    // The polling function is a plain function pointer and cannot capture, so the state and the
    // target travel through a local struct that outlives the wait.
    bool cursorAt(int x, int y) {
        struct Ctx {
            AppState* s;
            int x, y;
        } ctx{state, x, y};
        return testWaitFor(
            5000,
            [](void* arg) {
                Ctx* c = static_cast<Ctx*>(arg);
                return c->s->cursor.x.load() == c->x && c->s->cursor.y.load() == c->y;
            },
            &ctx);
    }

    const char* display = nullptr;
    TempDir runtime;
    X11Client client;
    bool started = false;
};

TEST_F(CursorModeX11, TheTriggerStartsItTheMouseTouchesTheMiddleButtonEndsIt) {
    client.moveTo(300, 200);
    ASSERT_TRUE(triggerCursorMode());
    EXPECT_FALSE(client.pointerIsFree()) << "the desktop's other windows get no clicks";

    client.moveBy(5, 0);  // the first move holds the pointer where it went
    ASSERT_TRUE(cursorAt(160, 120));
    // A press with no move yet sends press and release at once, and letting the button go adds
    // nothing. The two clicks thus give four touches, the two held moves one drag each, and the
    // last button release one more: seven.
    client.click(1, true);
    client.click(1, false);
    client.click(1, true);
    client.moveBy(10, 0);
    // Waiting for the cursor between the moves makes sure each has been handled before the next is
    // sent, so the list holds two separate drags.
    ASSERT_TRUE(cursorAt(170, 120));
    client.moveBy(0, -5);
    ASSERT_TRUE(cursorAt(170, 115));
    client.click(1, false);
    EXPECT_EQ(touches(7), (std::vector<Touch>{{kEventPress, 160, 120},
                                              {kEventRelease, 160, 120},
                                              {kEventPress, 160, 120},
                                              {kEventRelease, 160, 120},
                                              {kEventDrag, 170, 120},
                                              {kEventDrag, 170, 115},
                                              {kEventRelease, 170, 115}}))
        << "a click is a press and a release; a held move drags and ends with a release";

    client.moveBy(5000, 5000);  // the desktop's edge stops the pointer, the frame the cursor
    ASSERT_TRUE(cursorAt(319, 239));

    client.click(2, true);
    client.click(2, false);
    // Cursor mode ends on another thread, so the test waits until the hook is gone before it reads
    // the mode and the pointer.
    ASSERT_TRUE(testWaitFor(
        5000, [](void*) { return mHookGetState() == 0; }, nullptr));
    EXPECT_EQ(state->cursor.mode.load(), 0);
    int x = 0, y = 0;
    client.pointer(&x, &y);
    // This is the position set before the trigger ran, not 305,200 where the first move went.
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200) << "the pointer is back where cursor mode found it";
    EXPECT_TRUE(client.pointerIsFree());
}

}  // namespace
