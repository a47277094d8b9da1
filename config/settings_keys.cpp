#include "config/settings_keys.h"

#include <cstdint>

using H = SettingHome;
using T = SettingType;

const SettingKey kSettingKeys[kSettingCount] = {
    {kSettingAspectRatio, "general:aspectratio", T::kAspect, 0, "auto", "auto, 16:9, 4:3, etc..",
     H::kProgram, nullptr, 0, false},
    {kSettingVisual, "general:visual", T::kInt, 0, nullptr,
     "Visualization to use during audio only playback (0-9, 0 = disabled)", H::kProgram,
     settingVisualFrom, 0, false},
    {kSettingShowFps, "general:showfps", T::kPlainInt, 0, nullptr, nullptr, H::kProgram,
     settingFlagFrom, 0, false},
    {kSettingIdleTimeout, "general:idletimeout", T::kInt, 120, nullptr,
     "Inactivity time before idle mode is enabled, in seconds", H::kProgram, nullptr, 1000, true},
    {kSettingIdleFps, "general:idlefps", T::kReal, 0.1, nullptr, "Update rate during idle period",
     H::kProgram, nullptr, 0, false},
    {kSettingOverlayTime, "general:moverlaytime", T::kInt, 6000, nullptr,
     "How long the media controls stay up, in milliseconds", H::kProgram, nullptr, 0, false},
    {kSettingRandom, "general:random", T::kInt, 0, nullptr, "Random track playback", H::kProgram,
     nullptr, 0, false},
    {kSettingSwapRedBlue, "general:swaprb", T::kInt, 0, nullptr,
     "Swap Blue and Red colour components of video playback", H::kProgram, settingLowBitFrom, 0,
     false},
    {kSettingFps, "general:fps", T::kInt, 25, nullptr, "GUI update rate", H::kProgram,
     settingFpsFrom, 0, false},
    {kSettingCursorKey, "hotkeys:enablecursor", T::kLetter, 0, "A",
     "Hook mouse for UI control (+ Ctrl + Shift)", H::kHotkeys, nullptr, 0, true},
    {kSettingConsoleKey, "hotkeys:enableconsole", T::kLetter, 0, "L",
     "Enabled internal console (+ Ctrl + Shift)", H::kHotkeys, nullptr, 0, true},
    {kSettingSnapshotKey, "hotkeys:takesnapshot", T::kLetter, 0, "S",
     "Save a snapshot as 'qrb_snapshot.png' to the VLC folder (+ Ctrl + Alt)", H::kHotkeys, nullptr,
     0, true},
    {kSettingSkin, "general:skin", T::kText, 0, "GlassLite320", "Skin location", H::kSkin, nullptr,
     0, false},
    {kSettingFilterBy, "browser:filterby", T::kFilter, 0, "audio",
     "audio, video, playlists, image, media and all", H::kBrowser, nullptr, 0, false},
    {kSettingSortBy, "browser:sortby", T::kSort, 0, "namea",
     "none, namea/d, modifieda/d, createda/d, sizea/d and typea/d "
     "(a=ascending:d=descending. eg; named)",
     H::kBrowser, nullptr, 0, false},
    {kSettingResume, "general:resume", T::kInt, 1, nullptr,
     "At a start without a file, cue the last track where it was left (0 = off)", H::kProgram,
     settingFlagFrom, 0, false},
    {kSettingSleepTimer, "general:sleeptimer", T::kInt, 0, nullptr,
     "Pause playback this many minutes after the start, fading out (0 = off, 15, 30, 60, 90)",
     H::kProgram, settingSleepFrom, 0, false},
    {kSettingBlankTimeout, "general:blanktimeout", T::kInt, 0, nullptr,
     "Time in idle mode before the panel goes dark, in seconds (0 = never)", H::kProgram,
     settingNonNegativeFrom, 1000, false},
    {kSettingWebPanel, "general:webpanel", T::kInt, 0, nullptr,
     "Port of the panel in a web browser (0 = off; the address and token are printed at start)",
     H::kProgram, settingPortFrom, 0, false},
    {kSettingWebBind, "general:webbind", T::kText, 0, "127.0.0.1",
     "Address the web panel listens on (127.0.0.1 = this machine only)", H::kProgram, nullptr, 0,
     false},
};

const char* const kShortcutKeyPrefix = "browser:shortcut";
const char* const kShortcutSeparator = "<|>";

int32_t settingVisualFrom(int32_t value) {
    return value >= 0 && value <= 8 ? value : 0;
}

// The update-rate buttons have ids 42.. for 0, 5, 10, ... 40 frames per
// second.
int32_t settingFpsFrom(int32_t value) {
    if (value < 0) value = 0;
    const int32_t id = value / 5 + 42;
    return id <= 50 ? id * 5 - 210 : 5;
}

int32_t settingFlagFrom(int32_t value) {
    return value != 0 ? 1 : 0;
}

int32_t settingLowBitFrom(int32_t value) {
    return value & 1;
}

int32_t settingPortFrom(int32_t value) {
    return value > 0 && value <= 65535 ? value : 0;
}

int32_t settingNonNegativeFrom(int32_t value) {
    return value > 0 ? value : 0;
}

int32_t settingSleepFrom(int32_t value) {
    for (const int32_t choice : kSleepChoices)
        if (choice == value) return choice;
    return 0;
}

int32_t settingNormalised(const SettingKey& key, int32_t value) {
    return key.normalise != nullptr ? key.normalise(value) : value;
}

int32_t settingScaled(const SettingKey& key, int32_t value) {
    const int64_t scaled = static_cast<int64_t>(value) * (key.scale != 0 ? key.scale : 1);
    if (scaled > INT32_MAX) return INT32_MAX;
    if (scaled < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

int32_t settingDefaultInt(const SettingKey& key) {
    return settingScaled(key, settingNormalised(key, static_cast<int32_t>(key.number)));
}
