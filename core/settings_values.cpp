// Reading the settings into the program: the values, the skin name, the
// hotkey letters and the browser's record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/aspect.h"
#include "config/settings_file.h"
#include "config/settings_keys.h"
#include "config/settings_names.h"
#include "core/app_state.h"
#include "core/settings_apply.h"

namespace {
const char* keyOf(SettingId id) {
    return kSettingKeys[id].key;
}

int32_t intOf(const SettingsFile* file, SettingId id) {
    return settingsGetInt(file, keyOf(id), static_cast<int32_t>(kSettingKeys[id].number));
}

std::string textOf(const SettingsFile* file, SettingId id) {
    return settingsGetString(file, keyOf(id), kSettingKeys[id].text);
}

// Characters, not bytes: labels and paths are UTF-8.
size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The Config page's visualisation buttons know 0..8; 9 and anything outside
// would be other controls' ids there, so they mean "none".
int32_t visualFrom(int32_t value) {
    return value >= 0 && value <= 8 ? value : 0;
}

// The update-rate buttons: ids 42.. stand for 0, 5, 10, ... 40 frames per
// second; larger values select the 5 fps button. Negative values have no
// button and count as 0.
int32_t fpsFrom(int32_t value) {
    if (value < 0) value = 0;
    const int32_t id = value / 5 + 42;
    return id <= 50 ? id * 5 - 210 : 5;
}

int32_t idleTimeoutFrom(int32_t seconds) {
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    if (ms > INT32_MAX) return INT32_MAX;
    if (ms < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(ms);
}

void readBrowser(SettingsFile* file) {
    BrowserSettings* browser = settingsBrowser(file);
    if (browser == nullptr) return;
    browser->filter = settingsFilterFromName(textOf(file, kSettingFilterBy).c_str());
    browser->sort = settingsSortFromName(textOf(file, kSettingSortBy).c_str());
    browser->shortcuts.clear();
    for (int n = 1; n <= kShortcutsRead; ++n) {
        const std::string key = kShortcutKeyPrefix + std::to_string(n);
        BrowserShortcut shortcut;
        if (settingsShortcutFromText(settingsGetString(file, key.c_str(), ""), &shortcut))
            browser->shortcuts.push_back(shortcut);
    }
}

char letterOf(const SettingsFile* file, SettingId id, char current) {
    const char fallback = current != 0 ? current : kSettingKeys[id].text[0];
    const std::string text = settingsGetString(file, keyOf(id), "");
    return text.empty() ? fallback : text[0];
}
}  // namespace

bool settingsShortcutFromText(const std::string& text, BrowserShortcut* shortcut) {
    const size_t sep = text.find(kShortcutSeparator);
    if (characterCount(text) <= 5 || sep == std::string::npos) return false;
    const std::string label = text.substr(sep + std::strlen(kShortcutSeparator));
    if (characterCount(label) < 2) return false;
    shortcut->path = text.substr(0, sep);
    shortcut->label = label;
    return true;
}

bool settingsApplyValues(AppState* state, SettingsFile* file) {
    if (state == nullptr) return false;
    state->visual = visualFrom(intOf(file, kSettingVisual));
    const AspectMode aspect = parseAspectName(textOf(file, kSettingAspectRatio).c_str());
    state->aspectMode = aspect >= kAspectModeCount ? kAspectAuto : aspect;
    state->showFps = intOf(file, kSettingShowFps) != 0 ? 1 : 0;
    state->swapRedBlue = intOf(file, kSettingSwapRedBlue) & 1;

    const int32_t oldFps = state->fps;
    state->fps = fpsFrom(intOf(file, kSettingFps));

    state->randomPlay = intOf(file, kSettingRandom);
    state->timing.idleTimeoutMs = idleTimeoutFrom(
        settingsGetInt(file, keyOf(kSettingIdleTimeout), state->timing.idleTimeoutMs / 1000));
    state->timing.idleFps =
        settingsGetDouble(file, keyOf(kSettingIdleFps), kSettingKeys[kSettingIdleFps].number);
    state->timing.overlayTimeMs = intOf(file, kSettingOverlayTime);
    readBrowser(file);
    return state->fps != oldFps;
}

bool settingsReadSkinName(AppState* state, SettingsFile* file) {
    if (state == nullptr) return false;
    std::free(state->ui.skinName);
    state->ui.skinName =
        strdup(settingsGetString(file, keyOf(kSettingSkin), kDefaultSkinName).c_str());
    return state->ui.skinName != nullptr;
}

void settingsReadHotkeys(AppState* state, SettingsFile* file) {
    if (state == nullptr) return;
    state->hotkeys.cursorKey = letterOf(file, kSettingCursorKey, state->hotkeys.cursorKey);
    state->hotkeys.consoleKey = letterOf(file, kSettingConsoleKey, state->hotkeys.consoleKey);
    state->hotkeys.snapshotKey = letterOf(file, kSettingSnapshotKey, state->hotkeys.snapshotKey);
}
