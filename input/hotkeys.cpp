#include "input/hotkeys.h"

#include <cctype>
#include <cstdio>

#include "core/actions.h"
#include "core/console_state.h"
#include "core/snapshot.h"
#include "hook/hook.h"
#include "input/pointer_mapping.h"

namespace {

// One id per hotkey, in the order they are kept.
enum : int {
    // hotkeysUnregister walks from the first id to the last, so the ids must stay consecutive and
    // a new one belongs between these two ends.
    kHkCursor = 1,
    kHkConsole,
    kHkPreviousTrack,
    kHkNextTrack,
    kHkPlayPause,
    kHkStop,
    kHkVolumeUp,
    kHkVolumeDown,
    kHkEnter,
    kHkSnapshot,
};

uint32_t keyOf(char letter) {
    // Key codes are capitals: a configured 'q' (113) gives 81. The cast keeps a negative char out
    // of toupper, which is undefined for it.
    return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(letter)));
}

struct MediaHotkey {
    int id;
    uint32_t key;
    ActionId action;
};

const MediaHotkey kMediaHotkeys[] = {
    {kHkPreviousTrack, kVkMediaPrevTrack, kActionPreviousTrack},
    {kHkNextTrack, kVkMediaNextTrack, kActionNextTrack},
    {kHkPlayPause, kVkMediaPlayPause, kActionTogglePause},
    {kHkStop, kVkMediaStop, kActionStop},
    {kHkVolumeUp, kVkVolumeUp, kActionVolumeUp},
    {kHkVolumeDown, kVkVolumeDown, kActionVolumeDown},
};

void wakeIfIdle(AppState* state) {
    if (state->timing.activityArmed.load() == 0) startFrameTimer(state, state->fps);
    markActivity(state);
}

}  // namespace

void hotkeysRegister(AppState* state, PlatMsgWindow* window) {
    const uint32_t ctrlShift = kHotkeyCtrl | kHotkeyShift;
    hotkeyRegister(window, kHkEnter, ctrlShift, kVkReturn);
    if (!hotkeyRegister(window, kHkCursor, ctrlShift, keyOf(state->hotkeys.cursorKey))) {
        hotkeyRegister(window, kHkCursor, ctrlShift, 'Q');
        std::printf("failed to register cursor hk %c\n", state->hotkeys.cursorKey);
    }
    if (!hotkeyRegister(window, kHkConsole, ctrlShift, keyOf(state->hotkeys.consoleKey))) {
        hotkeyRegister(window, kHkConsole, ctrlShift, 'P');
        std::printf("failed to register console hk %c\n", state->hotkeys.consoleKey);
    }
    if (!hotkeyRegister(window, kHkSnapshot, kHotkeyCtrl | kHotkeyAlt,
                        keyOf(state->hotkeys.snapshotKey)))
        hotkeyRegister(window, kHkSnapshot, kHotkeyCtrl | kHotkeyAlt, 'S');
    // The results are ignored, so one refused media key does not keep the others from being
    // registered.
    for (const MediaHotkey& m : kMediaHotkeys) hotkeyRegister(window, m.id, kHotkeyCtrl, m.key);
    std::fflush(stdout);
}

void hotkeysUnregister() {
    for (int id = kHkCursor; id <= kHkSnapshot; ++id) hotkeyUnregister(id);
}

intptr_t hotkeysHandle(AppState* state, const PlatMessage& msg) {
    // A message with 0x500000 in lParam yields 0x50, the letter 'P'.
    const uint32_t key = static_cast<uint32_t>(msg.lParam >> 16) & 0xFFFF;
    for (const MediaHotkey& m : kMediaHotkeys) {
        if (key == m.key) {
            scheduleAction(state, m.action, 0);
            return 1;
        }
    }
    // The fixed letters count as well as the configured ones, since either may be the one
    // registered. The first match wins, in the order snapshot, cursor, console.
    if (key == 'S' || key == keyOf(state->hotkeys.snapshotKey)) {
        snapshotTake(state, nullptr);
    } else if (key == 'Q' || key == keyOf(state->hotkeys.cursorKey) || key == kVkReturn) {
        cursorModeToggle(state);
    } else if (key == 'P' || key == keyOf(state->hotkeys.consoleKey)) {
        consoleToggle(state);
    }
    return 1;
}

void consoleToggle(AppState* state) {
    wakeIfIdle(state);
    if (consoleIsOpen(state)) {
        consoleClose(state);
    } else {
        consoleOpen(state);
    }
    if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
}
