// Storing the program's settings back into the dictionary before it is
// written, in the order of the key table.
#include <string>

#include "config/aspect.h"
#include "config/settings_file.h"
#include "config/settings_keys.h"
#include "config/settings_names.h"
#include "core/app_state.h"
#include "core/settings_apply.h"
#include "core/settings_slots.h"

namespace {
bool validUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        int follow = 0;
        if (*p < 0x80)
            follow = 0;
        else if ((*p & 0xE0) == 0xC0 && *p >= 0xC2)
            follow = 1;
        else if ((*p & 0xF0) == 0xE0)
            follow = 2;
        else if ((*p & 0xF8) == 0xF0 && *p <= 0xF4)
            follow = 3;
        else
            return false;
        ++p;
        for (int k = 0; k < follow; ++k, ++p)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

char letterText(char letter, const SettingKey& key) {
    return letter != 0 ? letter : key.text[0];
}

// The text or number a key is written with, from its slot.
void storeOne(const AppState* state, SettingsFile* file, const SettingKey& key) {
    const BrowserSettings* browser = settingsBrowser(file);
    AppState* st = const_cast<AppState*>(state);  // the slots only read here
    const SettingSlot& slot = settingSlot(key.id);
    int32_t number = 0;
    double real = 0;
    std::string text;
    switch (key.type) {
        case SettingType::kInt:
        case SettingType::kPlainInt:
            number = *slot.integer(st) / (key.scale != 0 ? key.scale : 1);
            break;
        case SettingType::kReal:
            real = *slot.real(st);
            break;
        case SettingType::kAspect:
            text = aspectModeName(*slot.integer(st));
            break;
        case SettingType::kLetter:
            text = letterText(*slot.letter(st), key);
            break;
        case SettingType::kText:
            if (slot.text != nullptr) {
                text = *slot.text(st);
                if (!validUtf8(text.c_str())) return;
                break;
            }
            // A skin name that is not UTF-8 could not be read back as the same skin.
            if (state->ui.skinName == nullptr || !validUtf8(state->ui.skinName)) return;
            text = state->ui.skinName;
            break;
        case SettingType::kFilter:
            text = settingsFilterName(browser->filter);
            break;
        case SettingType::kSort:
            text = settingsSortName(browser->sort);
            break;
    }
    switch (key.type) {
        case SettingType::kInt:
            settingsSetInt(file, key.key, number, key.comment);
            break;
        case SettingType::kPlainInt:
            settingsSetPlainInt(file, key.key, number);
            break;
        case SettingType::kReal:
            settingsSetDouble(file, key.key, real, key.comment);
            break;
        case SettingType::kLetter:
            settingsSetLetter(file, key.key, text[0], key.comment);
            break;
        default:
            settingsSetText(file, key.key, text.c_str(), key.comment);
            break;
    }
}
}  // namespace

void settingsStore(const AppState* state, SettingsFile* file) {
    if (state == nullptr || file == nullptr || settingsRejected(file)) return;
    for (const SettingKey& key : kSettingKeys) storeOne(state, file, key);
    const BrowserSettings* browser = settingsBrowser(file);
    int n = 0;
    bool allStored = true;
    for (const BrowserShortcut& shortcut : browser->shortcuts) {
        const std::string key = kShortcutKeyPrefix + std::to_string(++n);
        const std::string value = shortcut.path + kShortcutSeparator + shortcut.label;
        allStored = settingsSetQuotableText(file, key.c_str(), value.c_str()) && allStored;
    }
    // The file numbers the list from 1: an old entry after it would be read
    // as one more shortcut next time. (When one could not be stored, the old
    // entries stay: one of them may be the only copy of it.)
    BrowserShortcut stale;
    for (int k = n + 1; allStored && k <= kShortcutsRead; ++k) {
        const std::string key = kShortcutKeyPrefix + std::to_string(k);
        if (settingsShortcutFromText(settingsGetString(file, key.c_str(), ""), &stale))
            settingsSetPlainText(file, key.c_str(), "");
    }
}
