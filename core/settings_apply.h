// Moving values between the settings file and the running program.
#pragma once

#include <cstdint>
#include <string>

struct AppState;
struct BrowserShortcut;
struct SettingsFile;

/** Gives every value the program holds for the settings (home kProgram and
 *  kHotkeys of the key table) its default, except the frame rate, which
 *  stays as it is until settingsApply: what the program runs on before the
 *  settings file is applied. The Video page's open calls it. */
void settingsSetDefaults(AppState* state);

/** Start-up, once the pages are open: applies every setting (visual, aspect,
 *  frame-rate display, swap and random flags, frame rate, idle timeout and
 *  rate, overlay time) to `state` and reads the browser's filter, sort order
 *  and shortcuts into the file's BrowserSettings. When the frame rate changed
 *  and the program runs, the frame timer is restarted at the new rate. A null
 *  file applies the defaults. Main thread. */
void settingsApply(AppState* state, SettingsFile* file);

/** settingsApply without touching the frame timer. Returns true when `fps`
 *  changed. */
bool settingsApplyValues(AppState* state, SettingsFile* file);

/** Replaces `skinName` (freeing the old one) with a copy of "general:skin",
 *  default "GlassLite320". Returns false only when memory runs out (then
 *  `skinName` is null). */
bool settingsReadSkinName(AppState* state, SettingsFile* file);

/** Sets the three hotkey letters from the first character of their keys; a
 *  missing or empty key keeps the current letter (the usual one when the
 *  current is 0). Any thread. */
void settingsReadHotkeys(AppState* state, SettingsFile* file);

/** A "browser:shortcut<n>" text as the browser takes it: longer than 5
 *  characters, with "<|>" followed by a label of at least 2 characters.
 *  False for anything else. */
bool settingsShortcutFromText(const std::string& text, BrowserShortcut* shortcut);

/** Shutdown, before settingsWrite: stores every setting of `state` and the
 *  browser record into the file, with its comment, in the file's key order.
 *  Values that cannot be stored keep their old text (see the setters).
 *  Shortcut keys past the list that would still read as a shortcut are
 *  emptied, so a shortcut never comes back twice or after it was removed.
 *  Does nothing to a rejected file. */
void settingsStore(const AppState* state, SettingsFile* file);
