/*
 * Sends the wake message to the window procedure, first by direct calls and then through the peer
 * connection to the window of a running hotkey thread. The tick event shows whether the main loop
 * would be woken, and the return value tells a handled message (1) from an ignored one (0).
 */
#include <cstdlib>

#include "../core/core_fixture.h"
#include "input/hotkey_thread.h"
#include "input/input_thread.h"
#include "support/temp_dir.h"

namespace {

using MessageWindow = CoreFixture;

TEST_F(MessageWindow, WakeFromASecondLaunchWakesAnIdleProgram) {
    state->fps = 25;
    // Puts the program in its idle state, so that the armed flag seen below must come from the
    // wake.
    state->timing.activityArmed.store(0);
    PlatMessage wake{kMsgWake, 0, 0};
    EXPECT_EQ(messageWindowProc(nullptr, wake, state), 1);
    EXPECT_EQ(state->timing.activityArmed.load(), 1);
    EXPECT_NE(state->loop.frameTimer.load(), 0u)
        << "the frame timer runs at the configured rate again";
    EXPECT_EQ(eventWait(state->loop.tickEvent, 0), 1);
}

TEST_F(MessageWindow, MessagesBeforeTheStateIsSetAreIgnored) {
    PlatMessage wake{kMsgWake, 0, 0};
    EXPECT_EQ(messageWindowProc(nullptr, wake, nullptr), 0);
}

TEST_F(MessageWindow, AnotherProcessReachesTheWindowOfTheHotkeyThread) {
    TempDir runtime;
    setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
    state->fps = 25;
    ASSERT_EQ(inputThreadsStart(state), 1);
    for (int i = 0; i < 400 && state->threads.messageWindow.load() == nullptr; ++i) platSleepMs(5);
    ASSERT_NE(state->threads.messageWindow.load(), nullptr);
    // Uses up a tick that starting the threads may have left, so that the later wait sees the
    // wake's own signal.
    eventWait(state->loop.tickEvent, 0);
    // The peer side is what a second launch uses; the credentials check
    // lets this same user in.
    PlatMsgPeer* peer = msgPeerFind(kMessageWindowName);
    ASSERT_NE(peer, nullptr);
    intptr_t result = 0;
    // The return value says that the send worked; result carries back what the window procedure
    // returned.
    EXPECT_EQ(msgPeerSend(peer, kMsgWake, 0, 0, 8000, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(eventWait(state->loop.tickEvent, 0), 1);
    msgPeerClose(peer);
    state->loop.running.store(0);
    inputThreadsStop(state);
    unsetenv("QUORBEL_RUNTIME_DIR");
}

}  // namespace
