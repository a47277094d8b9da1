// hook: global keyboard and mouse capture for the console and cursor mode,
// the global hotkeys, and the desktop pointer.
//
// At most one keyboard hook and one mouse hook exist. The work is done by a
// window-system backend chosen by hookOpen (X11 when there is an X display);
// without one, installing and registering report failure and the program goes
// on. Every operation may be called from any thread.
#pragma once

#include <cstdint>

struct PlatMsgWindow;

// ---------------------------------------------------------------------------
// Backend

/** Opens the window-system backend. Returns 1 when hotkeys and hooks can
 *  work; 0 when there is none, with *why (when not null) saying why in a few
 *  words ("no X display", "a Wayland session"). Calling it again while open
 *  returns 1 at once. */
int hookOpen(const char** why);
/** Releases every hotkey, hook and grab and closes the backend. Afterwards
 *  the operations behave as without a window system. */
void hookClose();

// ---------------------------------------------------------------------------
// Keyboard hook (the console)

/** Installs the keyboard hook. While installed and on, keystrokes are
 *  withheld from other applications and posted to `window`: every key press
 *  as kMsgKeyDown with its virtual-key code (kVk... below, letters and digits
 *  as their upper-case character) in wParam, and when the key makes text,
 *  kMsgChar with the UTF-16 unit in wParam (two messages for characters
 *  beyond U+FFFF). Keys follow the desktop's conventions: Backspace 8, Tab 9,
 *  Enter 13 and Escape 27 come as characters too, Ctrl+letter as its control
 *  code (Ctrl+V 22, Ctrl+F 6); keys pressed with Alt make no character.
 *  A registered hotkey pressed meanwhile still arrives as its kMsgHotkey.
 *  Nonzero on success. */
int kHookInstall(PlatMsgWindow* window, void* state);
/** Starts delivery by taking the keyboard. When the keyboard cannot be taken
 *  (another program holds it) the hook uninstalls itself. */
void kHookOn();
void kHookOff();
/** Nonzero while the keyboard hook is installed (the console is open). */
int kHookGetState();
void kHookUninstall();

// ---------------------------------------------------------------------------
// Mouse hook (cursor mode)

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
/** Called on the backend's own thread with desktop coordinates. Returns 1 to
 *  withhold the message from other applications (a withheld move leaves the
 *  desktop pointer where it was, so x, y are where it would have gone), 0 to
 *  let it through. It may call any operation of this header. */
using MouseHookCallback = int (*)(void* state, int message, int x, int y);

int mHookInstall(PlatMsgWindow* window, void* state);
void mHookSetCB(PlatMsgWindow* window, MouseHookCallback callback);
/** Starts delivery by taking the pointer. When the pointer cannot be taken
 *  the hook uninstalls itself. */
void mHookOn();
void mHookOff();
/** Nonzero while the mouse hook is installed (cursor mode). */
int mHookGetState();
void mHookUninstall();

// ---------------------------------------------------------------------------
// Global hotkeys

enum : uint32_t { kHotkeyAlt = 1, kHotkeyCtrl = 2, kHotkeyShift = 4 };

/** Virtual-key codes beside letters and digits (which are their upper-case
 *  character codes). */
enum : uint32_t {
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkAlt = 18,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33,
    kVkNext = 34,
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkSelect = 41,
    kVkPrint = 42,
    kVkExecute = 43,
    kVkSnapshot = 44,
    kVkInsert = 45,
    kVkDelete = 46,
    kVkF1 = 112,  // F1..F12 follow in order
    kVkVolumeDown = 0xAE,
    kVkVolumeUp = 0xAF,
    kVkMediaNextTrack = 0xB0,
    kVkMediaPrevTrack = 0xB1,
    kVkMediaStop = 0xB2,
    kVkMediaPlayPause = 0xB3,
};

/** Registers modifiers (kHotkey... bits) + key as hotkey `id`: pressing it
 *  anywhere on the desktop posts kMsgHotkey to `window` with wParam = id and
 *  lParam = (key << 16) | modifiers. The lock keys (Caps Lock, Num Lock) do
 *  not matter. Returns 1; 0 when another program holds that combination, the
 *  keyboard has no such key, the id is in use or there is no backend. */
int hotkeyRegister(PlatMsgWindow* window, int id, uint32_t modifiers, uint32_t key);
/** Releases hotkey `id`; unknown ids are ignored. */
void hotkeyUnregister(int id);

// ---------------------------------------------------------------------------
// Desktop pointer and screen

/** The desktop pointer's position. Returns 1, 0 when unknown. */
int hookPointerGet(int* x, int* y);
/** Moves the desktop pointer. Returns 1, 0 when it cannot be moved. */
int hookPointerSet(int x, int y);
/** The desktop's size in pixels. Returns 1, 0 when unknown. */
int hookScreenSize(int* width, int* height);
