#include "config/settings_keys.h"

const SettingKey kSettingKeys[kSettingCount] = {
    {kSettingAspectRatio, "general:aspectratio", SettingType::kAspect, 0, "auto",
     "auto, 16:9, 4:3, etc.."},
    {kSettingVisual, "general:visual", SettingType::kInt, 0, nullptr,
     "Visualization to use during audio only playback (0-9, 0 = disabled)"},
    {kSettingShowFps, "general:showfps", SettingType::kPlainInt, 0, nullptr, nullptr},
    {kSettingIdleTimeout, "general:idletimeout", SettingType::kInt, 120, nullptr,
     "Inactivity time before idle mode is enabled, in seconds"},
    {kSettingIdleFps, "general:idlefps", SettingType::kReal, 0.1, nullptr,
     "Update rate during idle period"},
    {kSettingOverlayTime, "general:moverlaytime", SettingType::kInt, 6000, nullptr,
     "How long the media controls stay up, in milliseconds"},
    {kSettingRandom, "general:random", SettingType::kInt, 0, nullptr, "Random track playback"},
    {kSettingSwapRedBlue, "general:swaprb", SettingType::kInt, 0, nullptr,
     "Swap Blue and Red colour components of video playback"},
    {kSettingFps, "general:fps", SettingType::kInt, 25, nullptr, "GUI update rate"},
    {kSettingCursorKey, "hotkeys:enablecursor", SettingType::kLetter, 0, "A",
     "Hook mouse for UI control (+ Ctrl + Shift)"},
    {kSettingConsoleKey, "hotkeys:enableconsole", SettingType::kLetter, 0, "L",
     "Enabled internal console (+ Ctrl + Shift)"},
    {kSettingSnapshotKey, "hotkeys:takesnapshot", SettingType::kLetter, 0, "S",
     "Save a snapshot as 'qrb_snapshot.png' to the VLC folder (+ Ctrl + Alt)"},
    {kSettingSkin, "general:skin", SettingType::kText, 0, "GlassLite320", "Skin location"},
    {kSettingFilterBy, "browser:filterby", SettingType::kFilter, 0, "audio",
     "audio, video, playlists, image, media and all"},
    {kSettingSortBy, "browser:sortby", SettingType::kSort, 0, "namea",
     "none, namea/d, modifieda/d, createda/d, sizea/d and typea/d "
     "(a=ascending:d=descending. eg; named)"},
};

const char* const kShortcutKeyPrefix = "browser:shortcut";
const char* const kShortcutSeparator = "<|>";
const char* const kDefaultSkinName = "GlassLite320";
