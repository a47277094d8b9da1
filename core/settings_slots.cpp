/*
 * Maps a setting's id to the field of the program state that holds its value, so that loading,
 * defaulting and storing can be loops over the key table. The rows hold functions, not addresses,
 * because the state is known only when a caller passes it in. A caller fetches the row with
 * settingSlot, picks the accessor for the key's type and reads or writes through the pointer it
 * returns.
 */
#include "core/settings_slots.h"

#include "core/app_state.h"

namespace {
// A row sets the one accessor that fits its key's type. Accessors left off the end of a row become
// null, so only the last row has a text accessor.
const SettingSlot kSlots[] = {
    {kSettingAspectRatio, [](AppState* s) { return &s->aspectMode; }, nullptr, nullptr},
    {kSettingVisual, [](AppState* s) { return &s->visual; }, nullptr, nullptr},
    {kSettingShowFps, [](AppState* s) { return &s->showFps; }, nullptr, nullptr},
    {kSettingIdleTimeout, [](AppState* s) { return &s->timing.idleTimeoutMs; }, nullptr, nullptr},
    {kSettingIdleFps, nullptr, [](AppState* s) { return &s->timing.idleFps; }, nullptr},
    {kSettingOverlayTime, [](AppState* s) { return &s->timing.overlayTimeMs; }, nullptr, nullptr},
    {kSettingRandom, [](AppState* s) { return &s->randomPlay; }, nullptr, nullptr},
    {kSettingSwapRedBlue, [](AppState* s) { return &s->swapRedBlue; }, nullptr, nullptr},
    {kSettingFps, [](AppState* s) { return &s->fps; }, nullptr, nullptr},
    {kSettingCursorKey, nullptr, nullptr, [](AppState* s) { return &s->hotkeys.cursorKey; }},
    {kSettingConsoleKey, nullptr, nullptr, [](AppState* s) { return &s->hotkeys.consoleKey; }},
    {kSettingSnapshotKey, nullptr, nullptr, [](AppState* s) { return &s->hotkeys.snapshotKey; }},
    {kSettingResume, [](AppState* s) { return &s->resumeInTrack; }, nullptr, nullptr},
    {kSettingSleepTimer, [](AppState* s) { return &s->sleepMinutes; }, nullptr, nullptr},
    {kSettingBlankTimeout, [](AppState* s) { return &s->timing.blankAfterMs; }, nullptr, nullptr},
    {kSettingWebPanel, [](AppState* s) { return &s->display.webPanelPort; }, nullptr, nullptr},
    {kSettingWebBind, nullptr, nullptr, nullptr, [](AppState* s) { return &s->display.webBind; }},
};
}  // namespace

const SettingSlot& settingSlot(SettingId id) {
    // Stands in for ids without a row, such as the skin name; it is static so that a reference to
    // it stays valid.
    static const SettingSlot none{kSettingCount, nullptr, nullptr, nullptr, nullptr};
    for (const SettingSlot& slot : kSlots)
        if (slot.id == id) return slot;
    return none;
}
