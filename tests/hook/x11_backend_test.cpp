// The X11 backend on the test's own X server, driven by a second client
// through XTest as a user's keyboard and mouse would drive it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <mutex>
#include <vector>

#include "hook/hook.h"
#include "platform/platform.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x11_client.h"
#include "support/xvfb.h"

namespace {

// Serves for two kinds of record: a window message as received, and a mouse report with x in
// wParam and y in lParam.
struct Msg {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Msg& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};
// Used by GoogleTest to show a mismatch. The stream is set back to decimal, as the setting would
// otherwise stay for later output.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << std::hex << m.message << " " << m.wParam << " " << m.lParam << std::dec
              << "}";
}

// The window needs a procedure, but the tests fetch its messages themselves in receive() and
// dispatch none.
intptr_t noProc(PlatMsgWindow*, const PlatMessage&, void*) {
    return 0;
}

// Each test gets a newly opened hook, a window that receives its messages, and a second X client
// that acts as the user. The client has its own connection, as X refuses a grab only when another
// client holds it.
class HookX11 : public ::testing::Test {
protected:
    void SetUp() override {
        display = testXDisplay();
        if (display == nullptr) GTEST_SKIP() << "no Xvfb";
        setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
        // Drops whatever an earlier test left open, so that hookOpen connects anew with the
        // runtime directory just set.
        hookClose();
        const char* why = nullptr;
        ASSERT_EQ(hookOpen(&why), 1) << why;
        ASSERT_TRUE(client.open(display));
        window = msgWindowCreate("qrb-hook-test", noProc, nullptr);
        ASSERT_NE(window, nullptr);
        mouseEvent = eventCreate();
        // A message that never comes ends the wait instead of the test run.
        watchdog = timerStartPeriodic(
            10000, [](void* w) { msgWindowPostQuit(static_cast<PlatMsgWindow*>(w)); }, window);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when none of the objects below were created.
        if (display == nullptr) return;
        // The order matters: the watchdog posts to the window and must stop before the window
        // goes, and hooks are closed before the event that recordMouse sets is freed.
        timerKill(watchdog);
        hookClose();
        msgWindowDestroy(window);
        eventFree(mouseEvent);
        client.close();
        unsetenv("QUORBEL_RUNTIME_DIR");
    }
    // Blocks until n messages have come. When the watchdog posts its quit, the shorter list is
    // returned and the caller's comparison fails instead of hanging.
    std::vector<Msg> receive(size_t n) {
        std::vector<Msg> got;
        PlatMessage m;
        while (got.size() < n && msgWindowGet(window, &m) == 1)
            got.push_back({m.message, m.wParam, m.lParam});
        return got;
    }
    // The mouse callback is a plain function; `user` is the test object that was handed to
    // mHookInstall. The record is stored under the lock, and the event is set after the lock is
    // released, so a woken reader does not have to wait for it.
    static int recordMouse(void* user, int message, int x, int y) {
        HookX11* self = static_cast<HookX11*>(user);
        {
            std::lock_guard<std::mutex> hold(self->mouseLock);
            self->mouse.push_back({static_cast<uint32_t>(message), static_cast<uintptr_t>(x), y});
        }
        eventSet(self->mouseEvent);
        return 1;
    }
    std::vector<Msg> mouseSeen(size_t n) {
        // One signal may stand for several reports, so the count is looked at again after each
        // wake-up. After 10 seconds without a signal it returns what there is.
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(mouseLock);
                if (mouse.size() >= n) return mouse;
            }
            if (!eventWait(mouseEvent, 10000)) return mouse;
        }
    }
    // Polls for up to five seconds, as the server may move the pointer some time after the call
    // that caused it.
    bool pointerAt(int x, int y) {
        struct Ctx {
            X11Client* c;
            int x, y;
        } ctx{&client, x, y};
        return testWaitFor(
            5000,
            [](void* arg) {
                Ctx* c = static_cast<Ctx*>(arg);
                int px, py;
                c->c->pointer(&px, &py);
                return px == c->x && py == c->y;
            },
            &ctx);
    }

    const char* display = nullptr;
    TempDir runtime;
    X11Client client;
    PlatMsgWindow* window = nullptr;
    uint32_t watchdog = 0;
    PlatEvent* mouseEvent = nullptr;
    std::mutex mouseLock;
    std::vector<Msg> mouse;
};

constexpr uint32_t kCtrlShift = kHotkeyCtrl | kHotkeyShift;

TEST_F(HookX11, ACombinationAnotherClientHoldsIsRefusedAndTheOthersArrive) {
    // Held as such, and held only with Caps Lock on: both count as taken.
    ASSERT_EQ(client.grabKey("k", ControlMask | ShiftMask), 0);
    // For X a grab with Caps Lock is a separate one. It collides only because a registration has
    // to cover the lock key variants too.
    ASSERT_EQ(client.grabKey("m", ControlMask | ShiftMask | LockMask), 0);
    EXPECT_EQ(hotkeyRegister(window, 1, kCtrlShift, 'K'), 0);
    EXPECT_EQ(hotkeyRegister(window, 2, kCtrlShift, 'M'), 0);
    ASSERT_EQ(hotkeyRegister(window, 3, kCtrlShift, 'J'), 1);
    ASSERT_EQ(hotkeyRegister(window, 4, kHotkeyCtrl, kVkMediaNextTrack), 1);
    // H is free, so the refusal can come only from id 3 being in use.
    EXPECT_EQ(hotkeyRegister(window, 3, kCtrlShift, 'H'), 0) << "an id is registered once";

    client.chord({"Control_L", "Shift_L", "j"});
    client.chord({"Num_Lock"});  // the lock keys do not matter
    client.chord({"Control_L", "Shift_L", "j"});
    client.chord({"Num_Lock"});
    client.chord({"Control_L", "XF86AudioNext"});
    client.chord({"Shift_L", "j"});  // not a hotkey: stays with the desktop
    // The virtual key sits in the upper half of lParam and the modifiers in the lower: 'J' is
    // 0x4A, which gives 0x4A0000 plus the two flags.
    const Msg j = {kMsgHotkey, 3, ('J' << 16) | kCtrlShift};
    const Msg next = {kMsgHotkey, 4, (kVkMediaNextTrack << 16) | kHotkeyCtrl};
    EXPECT_EQ(receive(3), (std::vector<Msg>{j, j, next}));

    // Given back: another client can take it now.
    hotkeyUnregister(3);
    // The client can now take the grab, which shows that the server has really released it and not
    // only the id.
    EXPECT_EQ(client.grabKey("j", ControlMask | ShiftMask), 0);
}

// While the hook is on, typed keys go to the window as a key message and, where there is one, a
// character. A registered combination must still arrive as a hotkey.
TEST_F(HookX11, TheKeyboardHookSendsKeysAndCharactersAndStillHotkeys) {
    ASSERT_EQ(hotkeyRegister(window, 7, kCtrlShift, 'L'), 1);
    ASSERT_EQ(kHookInstall(window, nullptr), 1);
    kHookOn();
    ASSERT_EQ(kHookGetState(), 1);
    EXPECT_FALSE(client.keyboardIsFree()) << "other applications get no keys";

    client.chord({"a"});
    client.chord({"Shift_L", "b"});
    client.chord({"Control_L", "v"});
    client.chord({"BackSpace"});
    client.chord({"Escape"});
    client.chord({"Left"});
    client.chord({"Control_L", "Shift_L", "l"});
    auto key = [](uintptr_t k) { return Msg{kMsgKeyDown, k, 0}; };
    auto chr = [](uintptr_t c) { return Msg{kMsgChar, c, 0}; };
    // Key messages carry the virtual key, so 'a' gives 'A' and then the character 'a'. Modifiers
    // and arrows give no character; Ctrl+V gives 22, as V is the 22nd letter. For the last chord
    // the hotkey message takes the place of a key message for L, and releasing a key sends
    // nothing.
    const std::vector<Msg> expected = {
        key('A'),     chr('a'),        key(kVkShift),  key('B'),
        chr('B'),     key(kVkControl), key('V'),       chr(22),
        key(kVkBack), chr(8),          key(kVkEscape), chr(27),
        key(kVkLeft), key(kVkControl), key(kVkShift),  {kMsgHotkey, 7, ('L' << 16) | kCtrlShift}};
    EXPECT_EQ(receive(expected.size()), expected);

    kHookUninstall();
    EXPECT_EQ(kHookGetState(), 0);
    EXPECT_TRUE(client.keyboardIsFree());

    // A keyboard another program holds cannot be hooked.
    ASSERT_EQ(XGrabKeyboard(client.dpy, DefaultRootWindow(client.dpy), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(client.dpy, False);
    // Installing still succeeds, because the keyboard is taken only by kHookOn. The failure shows
    // in the state afterwards.
    ASSERT_EQ(kHookInstall(window, nullptr), 1);
    kHookOn();
    EXPECT_EQ(kHookGetState(), 0) << "the hook uninstalls itself";
    XUngrabKeyboard(client.dpy, CurrentTime);
    // Xlib buffers requests; XSync sends the release and waits until the server has handled it.
    XSync(client.dpy, False);
}

TEST_F(HookX11, TheMouseHookWithholdsMovesAndReportsButtons) {
    // A known starting point, since the positions expected below are counted from it.
    client.moveTo(400, 300);
    ASSERT_EQ(mHookInstall(window, this), 1);
    mHookSetCB(window, recordMouse);
    mHookOn();
    ASSERT_EQ(mHookGetState(), 1);
    EXPECT_FALSE(client.pointerIsFree());
    int x = 0, y = 0;
    ASSERT_EQ(hookPointerGet(&x, &y), 1);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);

    client.moveBy(25, -10);
    // Waits for the move to be reported before any button is pressed, so it is sure to be first in
    // the list.
    ASSERT_EQ(mouseSeen(1).size(), 1u);
    EXPECT_TRUE(pointerAt(400, 300)) << "a withheld move leaves the pointer where it was";
    // X numbers the buttons 1 left, 2 middle and 3 right, so this order gives left, right, middle
    // in the list below.
    for (int button : {1, 3, 2}) {
        client.click(button, true);
        client.click(button, false);
    }
    // One move and three times press and release make seven. The move reports where the pointer
    // would have gone, 400 + 25 and 300 - 10; the buttons report 400, 300, where it stayed.
    EXPECT_EQ(mouseSeen(7), (std::vector<Msg>{{kMouseMove, 425, 290},
                                              {kMouseLeftDown, 400, 300},
                                              {kMouseLeftUp, 400, 300},
                                              {kMouseRightDown, 400, 300},
                                              {kMouseRightUp, 400, 300},
                                              {kMouseMiddleDown, 400, 300},
                                              {kMouseMiddleUp, 400, 300}}));
    // Only the user's moves are withheld; a position set through the hook interface takes effect
    // while the hook is on.
    EXPECT_EQ(hookPointerSet(120, 90), 1);
    EXPECT_TRUE(pointerAt(120, 90));
    mHookUninstall();
    EXPECT_TRUE(client.pointerIsFree());
    int w = 0, h = 0;
    ASSERT_EQ(hookScreenSize(&w, &h), 1);
    // This is the screen size of the test's own X server, so the numbers must change together with
    // its setup.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

// A plain test without the fixture, as it must also run where no X server exists.
TEST(HookWithoutX, NothingCanBeHookedOrRegisteredAndTheProgramIsTold) {
    hookClose();
    const char* saved = getenv("DISPLAY");
    // Kept as a copy, because the pointer from getenv may become invalid once setenv changes the
    // variable.
    const std::string display = saved != nullptr ? saved : "";
    setenv("DISPLAY", "", 1);
    const char* why = nullptr;
    EXPECT_EQ(hookOpen(&why), 0);
    EXPECT_STREQ(why, "no X display");
    // DISPLAY is still empty; only the reason given changes, so the user learns that the session
    // is the cause.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(hookOpen(&why), 0);
    EXPECT_STREQ(why, "a Wayland session");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display.c_str(), 1);
    // A pointer that is not null but points to no window. The calls below must refuse because
    // nothing is open, before they use it.
    PlatMsgWindow* fake = reinterpret_cast<PlatMsgWindow*>(&why);
    EXPECT_EQ(kHookInstall(fake, nullptr), 0);
    EXPECT_EQ(mHookInstall(fake, nullptr), 0);
    EXPECT_EQ(hotkeyRegister(fake, 1, kCtrlShift, 'A'), 0);
    EXPECT_EQ(kHookGetState(), 0);
    EXPECT_EQ(mHookGetState(), 0);
}

}  // namespace
