// One private X server per test process, for tests of the virtual window.
#pragma once

/** The display name (":N") of this process's Xvfb, started on first use on a
 *  free display chosen by the server itself, with DISPLAY set to it; the
 *  server is stopped when the process exits. Null when Xvfb is not installed
 *  or does not start (tests then GTEST_SKIP). */
const char* testXDisplay();

/** Asks the top-level window to close as a window manager's close button
 *  does (a WM_DELETE_WINDOW client message). Returns false when no message
 *  could be sent. */
bool testXCloseWindow(unsigned long window);
