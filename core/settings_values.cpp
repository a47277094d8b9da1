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
#include "core/settings_slots.h"

namespace {
const char* keyOf(SettingId id) {
    // Indexes the table by id, so the rows of kSettingKeys must stand in the order of the
    // SettingId values.
    return kSettingKeys[id].key;
}

std::string textOf(const SettingsFile* file, SettingId id) {
    return settingsGetString(file, keyOf(id), kSettingKeys[id].text);
}

// Characters, not bytes: labels and paths are UTF-8.
size_t characterCount(const std::string& text) {
    // Counts the bytes that start a character: UTF-8 continuation bytes have the form 10xxxxxx and
    // are skipped. "é" is C3 A9, and only C3 counts, giving 1.
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

void readBrowser(SettingsFile* file) {
    BrowserSettings* browser = settingsBrowser(file);
    if (browser == nullptr) return;
    browser->filter = settingsFilterFromName(textOf(file, kSettingFilterBy).c_str());
    browser->sort = settingsSortFromName(textOf(file, kSettingSortBy).c_str());
    // Emptied first, so that applying the settings again does not list the shortcuts twice.
    browser->shortcuts.clear();
    // A missing or malformed key is skipped and does not end the list. With only keys 1 and 3
    // valid, the list holds two entries, and settingsStore later numbers them 1 and 2.
    for (int n = 1; n <= kShortcutsRead; ++n) {
        const std::string key = kShortcutKeyPrefix + std::to_string(n);
        BrowserShortcut shortcut;
        if (settingsShortcutFromText(settingsGetString(file, key.c_str(), ""), &shortcut))
            browser->shortcuts.push_back(shortcut);
    }
}

char letterOf(const SettingsFile* file, const SettingKey& key, char current) {
    // Example: with 'c' in use and no text in the file, a key with keepsCurrent yields 'c';
    // without that mark, or when the current letter is 0, it yields the first letter of the key's
    // default text.
    const char fallback = current != 0 && key.keepsCurrent ? current : key.text[0];
    const std::string text = settingsGetString(file, key.key, "");
    return text.empty() ? fallback : text[0];
}

// One key of home kProgram read into its slot.
void applyOne(AppState* state, const SettingsFile* file, const SettingKey& key) {
    // The accessor is called without a null check for numbers and aspects, so a kProgram key of
    // those types must have a row in the slot table.
    const SettingSlot& slot = settingSlot(key.id);
    switch (key.type) {
        case SettingType::kInt:
        case SettingType::kPlainInt: {
            int32_t* value = slot.integer(state);
            const int32_t scale = key.scale != 0 ? key.scale : 1;
            // The file holds unscaled numbers and the slot scaled ones, so the current value is
            // divided before it serves as fallback. With a scale of 1000, a slot holding 30000
            // offers 30, which is then normalised and scaled like a number read from the file.
            const int32_t fallback =
                key.keepsCurrent ? *value / scale : static_cast<int32_t>(key.number);
            *value =
                settingScaled(key, settingNormalised(key, settingsGetInt(file, key.key, fallback)));
            break;
        }
        case SettingType::kReal:
            *slot.real(state) = settingsGetDouble(file, key.key, key.number);
            break;
        case SettingType::kAspect: {
            const AspectMode aspect =
                parseAspectName(settingsGetString(file, key.key, key.text).c_str());
            *slot.integer(state) = aspect >= kAspectModeCount ? kAspectAuto : aspect;
            break;
        }
        case SettingType::kText:
            // The skin name has no text slot; settingsReadSkinName loads it separately.
            if (slot.text != nullptr)
                *slot.text(state) = settingsGetString(file, key.key, key.text);
            break;
        // Filter and sort order have no slot either and are read by readBrowser.
        default:
            break;
    }
}
}  // namespace

bool settingsShortcutFromText(const std::string& text, BrowserShortcut* shortcut) {
    // The first separator splits the text, so a later one stays in the label. "/m<|>ab" has 7
    // characters and gives path "/m" and label "ab"; "/m<|>a" passes the length test but fails on
    // its one-character label. The shortcut is written only once the checks have passed.
    const size_t sep = text.find(kShortcutSeparator);
    if (characterCount(text) <= 5 || sep == std::string::npos) return false;
    const std::string label = text.substr(sep + std::strlen(kShortcutSeparator));
    if (characterCount(label) < 2) return false;
    shortcut->path = text.substr(0, sep);
    shortcut->label = label;
    return true;
}

void settingsSetDefaults(AppState* state) {
    for (const SettingKey& key : kSettingKeys) {
        if (key.home != SettingHome::kProgram && key.home != SettingHome::kHotkeys) continue;
        // The frame rate stays 0 (no frame timer) until settingsApply sets it,
        // so that applying sees the change and starts the timer.
        if (key.id == kSettingFps) continue;
        // Only program and hotkey settings get this far, and the accessor for the key's type is
        // called unchecked, so a new key of these homes needs a matching slot row.
        const SettingSlot& slot = settingSlot(key.id);
        switch (key.type) {
            case SettingType::kInt:
            case SettingType::kPlainInt:
                *slot.integer(state) = settingDefaultInt(key);
                break;
            case SettingType::kReal:
                *slot.real(state) = key.number;
                break;
            case SettingType::kAspect:
                *slot.integer(state) = parseAspectName(key.text);
                break;
            case SettingType::kLetter:
                *slot.letter(state) = key.text[0];
                break;
            case SettingType::kText:
                if (slot.text != nullptr) *slot.text(state) = key.text;
                break;
            default:
                break;
        }
    }
}

bool settingsApplyValues(AppState* state, SettingsFile* file) {
    if (state == nullptr) return false;
    const int32_t oldFps = state->fps;
    // Hotkeys are left out here; settingsReadHotkeys reads them on its own.
    for (const SettingKey& key : kSettingKeys)
        if (key.home == SettingHome::kProgram) applyOne(state, file, key);
    readBrowser(file);
    return state->fps != oldFps;
}

bool settingsReadSkinName(AppState* state, SettingsFile* file) {
    if (state == nullptr) return false;
    // The state owns this string. Pointers to the old name that were kept elsewhere are invalid
    // from here on, even if the copy below fails.
    std::free(state->ui.skinName);
    state->ui.skinName = strdup(
        settingsGetString(file, keyOf(kSettingSkin), kSettingKeys[kSettingSkin].text).c_str());
    return state->ui.skinName != nullptr;
}

void settingsReadHotkeys(AppState* state, SettingsFile* file) {
    if (state == nullptr) return;
    for (const SettingKey& key : kSettingKeys) {
        if (key.home != SettingHome::kHotkeys) continue;
        // The current letter is passed in as a possible fallback, so reading again with the key
        // missing need not undo a letter already in use.
        char* letter = settingSlot(key.id).letter(state);
        *letter = letterOf(file, key, *letter);
    }
}
