// Desktop media control through a private session bus, driven by playerctl
// as a desktop would, against real libvlc playing a real file.
#include "mpris/mpris.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../media/media_fixture.h"
#include "support/process.h"

namespace {

class Mpris : public MediaFixture {
protected:
    void SetUp() override {
        if (std::system("command -v dbus-daemon >/dev/null && command -v playerctl >/dev/null") !=
            0)
            GTEST_SKIP() << "dbus-daemon or playerctl missing";
        const std::string started =
            testRunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        const size_t line = started.find('\n');
        ASSERT_NE(line, std::string::npos) << started;
        address = started.substr(0, line);
        daemonPid = std::atoi(started.c_str() + line + 1);
        ASSERT_GT(daemonPid, 0) << started;
        // The service runs inside the test process, so the address goes into this process's
        // environment; playerctl inherits it from there. It has to be set before mprisStart.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // Comes last, so a skip or a failed start of the daemon leaves the media fixture
        // untouched.
        MediaFixture::SetUp();
    }
    void TearDown() override {
        // The service was given the player's state and talks over the bus, so it stops before
        // either is taken down.
        mprisStop(service);
        // A pid also tells that SetUp got past the daemon and on to MediaFixture::SetUp; after a
        // skip it is still 0 and there is nothing to undo.
        if (daemonPid > 0) {
            MediaFixture::TearDown();
            kill(daemonPid, SIGTERM);
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    std::string playerctl(const std::string& args) {
        return testRunCommand("playerctl -p quorbel " + args + " 2>&1");
    }
    MprisService* service = nullptr;
    std::string address;
    int daemonPid = 0;
};

TEST_F(Mpris, PlayerctlDrivesThePlayerAndReadsItsState) {
    service = mprisStart(state);
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(open(mediaFile("long.mp4"), 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return state->player->position.load() > 0.0f; }, 3000));
    EXPECT_EQ(playerctl("status"), "Playing\n");

    playerctl("play-pause");
    // The player's own state is waited for before playerctl is asked again, since the pause may
    // take effect only after the command has returned.
    EXPECT_TRUE(pumpUntil([&] { return state->player->playState.load() == kPlayPaused; }, 3000));
    EXPECT_EQ(playerctl("status"), "Paused\n");
    playerctl("play-pause");
    EXPECT_TRUE(pumpUntil([&] { return state->player->playState.load() == kPlayPlaying; }, 3000));

    // Without a playing playlist there is no track id to set a position
    // for, so the relative seek is used.
    playerctl("position 4+");
    EXPECT_TRUE(pumpUntil([&] { return playerGetTimeMs(state->player) >= 4000; }, 3000));
    playerctl("volume 0.3");
    // 0.3 on the bus is 30 in the player. There is no wait here, so the volume must be set by the
    // time playerctl returns.
    EXPECT_EQ(state->player->volume.load(), 30);
    EXPECT_NE(playerctl("metadata").find("mpris:trackid"), std::string::npos);
}

TEST(MprisWithoutBus, ThePlayerRunsOnAndSaysDesktopControlIsOff) {
    // No socket exists at this path, so the connection fails whether or not the machine has a
    // session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    testing::internal::CaptureStderr();
    // Passing no state is enough, because the start is expected to end at the missing bus with a
    // null service and a message.
    EXPECT_EQ(mprisStart(nullptr), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_NE(said.find("desktop media control is off (no session bus)"), std::string::npos)
        << said;
}

}  // namespace
