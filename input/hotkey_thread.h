// The hotkey thread: owns the message window "QUORBEL_MMCEMSGWINDOW".
#pragma once

#include <cstdint>

#include "core/app_state.h"
#include "platform/platform.h"

constexpr const char* kMessageWindowName = "QUORBEL_MMCEMSGWINDOW";

enum : uint32_t {
    kMsgWake = 3044,
    kMsgTransferStart = 3054,
    kMsgTransferByte = 3055,
};

/** The hotkey thread's body (argument: AppState). */
void hotkeyThreadMain(void* arg);

/** The message window procedure: the wake and hand-off messages of a
 *  second launch, the console's keys and characters. */
intptr_t messageWindowProc(PlatMsgWindow* window, const PlatMessage& msg, void* user);
/** Frees what the procedure kept (a transfer under way). Hotkey thread, or
 *  whoever called the procedure, once no message comes any more. */
void messageWindowRelease(AppState* state);

/** Posts the cursor hotkey to the message window, as the panel's cursor soft
 *  key does. */
void hotkeyPostCursorToggle(AppState* state);
