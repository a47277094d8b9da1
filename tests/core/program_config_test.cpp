// The Config page in the real program: its buttons pressed on the virtual
// window change the settings, which the next start finds again.
#include <signal.h>
#include <unistd.h>

#include <string>

#include "core/program_fixture.h"
#include "support/x11_client.h"

namespace {

// A touch at panel point (x, y) of the window at zoom 1. Presses closer
// together than the panel's bounce filter are dropped, so each one is given
// time of its own.
void touch(X11Client* user, int x, int y) {
    int wx = 0, wy = 0;
    ASSERT_TRUE(user->windowOrigin("Quorbel", &wx, &wy));
    user->moveTo(wx + x, wy + y);
    user->click(1, true);
    usleep(60 * 1000);
    user->click(1, false);
    usleep(250 * 1000);
}

TEST_F(Program, ConfigButtonsChangeTheSettingsForTheNextStart) {
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    writeTextFile(home.file("qrbskin/data/config.cfg"),
                  "[general]\nvisual = 2\naspectratio = 4:3\nshowfps = 0\nswaprb = 0\nfps = 20\n");
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(true), "config.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &proc)) << testProcessOutput(proc);
    X11Client user;
    ASSERT_TRUE(user.open(testXDisplay()));
    struct Window {
        X11Client* user;
    } window{&user};
    ASSERT_TRUE(testWaitFor(
        10000,
        [](void* arg) {
            int x = 0, y = 0;
            return static_cast<Window*>(arg)->user->windowOrigin("Quorbel", &x, &y);
        },
        &window));
    // The launcher's fourth icon is the Config page; then one press on each
    // group: aspect, visualisation, frame-rate display, swap, update rate.
    touch(&user, 196 + 20, 8 + 20);
    for (const int y : {20, 57, 102, 147, 189}) touch(&user, 20, y);
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);

    const char* const wanted[] = {"aspectratio = 5:4", "visual = 3 ", "showfps = 1", "swaprb = 1 ",
                                  "fps = 25 "};
    std::string cfg = config();
    for (const char* text : wanted) EXPECT_NE(cfg.find(text), std::string::npos) << text << cfg;

    // A second run starts on them and writes them back unchanged.
    TestProcess again;
    ASSERT_TRUE(start(&again, env(true), "config2.log"));
    ASSERT_TRUE(testWaitFor(20000, running, &again)) << testProcessOutput(again);
    EXPECT_EQ(testProcessStop(&again, SIGTERM, 10000), 0) << testProcessOutput(again);
    cfg = config();
    for (const char* text : wanted) EXPECT_NE(cfg.find(text), std::string::npos) << text << cfg;
}

}  // namespace
