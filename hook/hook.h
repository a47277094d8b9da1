// hook: global keyboard and mouse capture for the console and cursor mode.
// At most one keyboard hook and one mouse hook exist. Without a window system
// to hook into, installing reports failure and the program goes on.
#pragma once

#include <cstdint>

struct PlatMsgWindow;

/** Installs the keyboard hook; keystrokes then go to `window` as key-down and
 *  character messages while the hook is on. Nonzero on success. */
int kHookInstall(PlatMsgWindow* window, void* state);
void kHookOn();
void kHookOff();
/** Nonzero while the keyboard hook is installed (the console is open). */
int kHookGetState();
void kHookUninstall();

/** Mouse messages handed to the callback. */
enum : int {
    kMouseMove = 512,
    kMouseLeftDown = 513,
    kMouseLeftUp = 514,
    kMouseRightDown = 516,
    kMouseRightUp = 517,
    kMouseMiddleDown = 519,
    kMouseMiddleUp = 520,
};
/** Returns 1 to withhold the message from other applications, 0 to pass it. */
using MouseHookCallback = int (*)(void* state, int message, int x, int y);

int mHookInstall(PlatMsgWindow* window, void* state);
void mHookSetCB(PlatMsgWindow* window, MouseHookCallback callback);
void mHookOn();
void mHookOff();
/** Nonzero while the mouse hook is installed (cursor mode). */
int mHookGetState();
void mHookUninstall();
