// One private X server per test process, for tests of the virtual window.
#pragma once

#include <string>

/** The display name (":N") of this process's Xvfb, started on first use on a
 *  free display chosen by the server itself, with DISPLAY set to it; the
 *  server is stopped when the process exits. Null when Xvfb is not installed
 *  or does not start (tests then GTEST_SKIP). */
const char* testXDisplay();

/** A private X server of one test, which the test may take away. */
struct TestXServer {
    int pid = -1;
    std::string display;  // ":N"
};
/** Starts one (DISPLAY is left alone). False when Xvfb cannot start. */
bool testXServerStart(TestXServer* server);
/** Ends it, as a server shutdown does, and waits for it. */
void testXServerStop(TestXServer* server);

/** Asks the top-level window to close as a window manager's close button
 *  does (a WM_DELETE_WINDOW client message). Returns false when no message
 *  could be sent. */
bool testXCloseWindow(unsigned long window);
