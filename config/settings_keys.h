// The keys of the settings file, in one table: where each one lives, how it
// is read, its default and the comment written after it. Reading and writing
// both go through it, so a name or a comment is spelt in one place only.
#pragma once

#include <cstdint>

enum class SettingType {
    kInt,       // integer with comment
    kPlainInt,  // integer without comment
    kReal,      // real with comment
    kText,      // text with comment
    kLetter,    // text of which the first character counts
    kAspect,    // aspect mode name
    kFilter,    // browser filter name
    kSort,      // browser sort name
};

enum SettingId : int32_t {
    kSettingAspectRatio,
    kSettingVisual,
    kSettingShowFps,
    kSettingIdleTimeout,
    kSettingIdleFps,
    kSettingOverlayTime,
    kSettingRandom,
    kSettingSwapRedBlue,
    kSettingFps,
    kSettingCursorKey,
    kSettingConsoleKey,
    kSettingSnapshotKey,
    kSettingSkin,
    kSettingFilterBy,
    kSettingSortBy,
    kSettingCount
};

struct SettingKey {
    SettingId id;
    const char* key;  // "section:key", lower case
    SettingType type;
    double number;        // default of numbers
    const char* text;     // default of texts and names
    const char* comment;  // null: written without one
};

/** Every key, in the order the file is written (and so, in a new file, the
 *  order of the lines). Indexed by SettingId. */
extern const SettingKey kSettingKeys[kSettingCount];

/** The shortcut keys are this prefix and 1, 2, ...; at most this many are read. */
extern const char* const kShortcutKeyPrefix;
constexpr int kShortcutsRead = 10;
/** Between a shortcut's path and its label. */
extern const char* const kShortcutSeparator;

/** The skin used when the file names none. */
extern const char* const kDefaultSkinName;
