// The global hotkeys: registered on the message window by the hotkey thread,
// handled by its window procedure.
#pragma once

#include "core/app_state.h"
#include "platform/platform.h"

/** Registers the ten hotkeys on `window`, with the fallbacks for the cursor,
 *  console and snapshot letters; a failed cursor or console letter is
 *  reported on standard output. Hotkey thread. */
void hotkeysRegister(AppState* state, PlatMsgWindow* window);
/** Releases every hotkey hotkeysRegister made. */
void hotkeysUnregister();

/** The hotkey message (kMsgHotkey): only the key code in bits 16-31 of
 *  lParam decides. Returns 1. */
intptr_t hotkeysHandle(AppState* state, const PlatMessage& msg);

/** The console hotkey: closes an open console, or installs the keyboard hook
 *  and switches it on. Wakes an idle program. */
void consoleToggle(AppState* state);
