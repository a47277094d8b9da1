// The keys of the settings file, in one table: where each value lives in the
// running program, how it is read, its default, the rule that turns a read
// number into the value the program uses, and the comment written after it.
// Reading, applying the defaults, applying and storing are loops over it, so
// a name, a default or a comment is spelt in one place only.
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
    kSettingResume,
    kSettingSleepTimer,
    kSettingBlankTimeout,
    kSettingWebPanel,
    kSettingWebBind,
    kSettingCount
};

// Where a value lives once read, and so which step reads it.
enum class SettingHome {
    kProgram,  // the program's state, set by settingsApply
    kHotkeys,  // the hotkey letters, read by settingsReadHotkeys
    kSkin,     // the skin name, read at start-up before the pages open
    kBrowser,  // the settings file's own browser record
};

/** Turns a number read from the file into the value the program uses. */
using SettingNormalise = int32_t (*)(int32_t value);

struct SettingKey {
    SettingId id;
    const char* key;  // "section:key", lower case
    SettingType type;
    double number;        // default of numbers
    const char* text;     // default of texts and names
    const char* comment;  // null: written without one
    SettingHome home;
    SettingNormalise normalise;  // integers; null: used as read
    int32_t scale;               // the program holds the read value times this (0: 1)
    bool keepsCurrent;           // a missing key keeps the program's value, not the default
};

/** Every key, in the order the file is written (and so, in a new file, the
 *  order of the lines). Indexed by SettingId. */
extern const SettingKey kSettingKeys[kSettingCount];

/** The shortcut keys are this prefix and 1, 2, ...; at most this many are read. */
extern const char* const kShortcutKeyPrefix;
constexpr int kShortcutsRead = 10;
/** Between a shortcut's path and its label. */
extern const char* const kShortcutSeparator;

/** The normalisers of the table. visual: 0..8, anything else 0 (the Config
 *  page's visualisation buttons; 9 and others would be other controls).
 *  fps: the update-rate buttons 0, 5, ... 40; larger values 5, negative 0.
 *  flag: any non-zero value is 1. lowBit: bit 0 only. */
int32_t settingVisualFrom(int32_t value);
int32_t settingFpsFrom(int32_t value);
int32_t settingFlagFrom(int32_t value);
int32_t settingLowBitFrom(int32_t value);
/** The value, or 0 for a negative one. */
int32_t settingNonNegativeFrom(int32_t value);
/** A TCP port 1..65535; any other value 0 (off). */
int32_t settingPortFrom(int32_t value);
/** One of kSleepChoices; any other value 0. */
int32_t settingSleepFrom(int32_t value);

/** The key's normaliser applied to `value` (the value itself without one). */
int32_t settingNormalised(const SettingKey& key, int32_t value);
/** value times the key's scale, kept within int32_t. */
int32_t settingScaled(const SettingKey& key, int32_t value);
/** The program's value of an integer key's default (normalised and scaled). */
int32_t settingDefaultInt(const SettingKey& key);

/** The values "general:sleeptimer" takes, in minutes (0: off). */
constexpr int32_t kSleepChoices[] = {0, 15, 30, 60, 90};
