// The settings file: an INI dictionary read with iniparser, plus what that
// library lacks for a file the program rewrites on every exit: safe lookups,
// values that are guaranteed to read back, key order kept, an atomic rewrite.
//
// Keys are "section:key", compared in lower case. Every operation locks the
// file for its own duration, so a thread reading its keys while another one
// sets values is safe; texts handed out are copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SettingsFile;

/** One browser shortcut: a folder and the label shown for it. */
struct BrowserShortcut {
    std::string path;
    std::string label;
};

/** Browser values of the file, kept here until the browser reads them and
 *  handed back by it before the file is written. */
struct BrowserSettings {
    int32_t filter;  // index into the filter names, 0 audio
    int32_t sort;    // index into the sort names, 1 namea
    std::vector<BrowserShortcut> shortcuts;
};

/** Loads `path`. Returns null only when memory runs out. A file that cannot be
 *  opened gives an empty dictionary and "iniparser: cannot open <path>" on
 *  stderr; a file iniparser rejects (syntax error, line of 1023 bytes or more)
 *  gives a file marked rejected: every lookup gives its default, setters do
 *  nothing and settingsWrite leaves the file on disk alone. So does it with
 *  a file that exists but cannot be read, and with a read-only one
 *  (settingsKeptReason says why). The user's comment lines and trailing
 *  comments are kept for the rewrite. The sections
 *  "general", "hotkeys" and "browser" always exist afterwards (unless
 *  rejected). Free with settingsFree. */
SettingsFile* settingsLoad(const char* path);

/** Frees the file and its dictionary; null is fine. */
void settingsFree(SettingsFile* file);

/** True when iniparser rejected the file at load. */
bool settingsRejected(const SettingsFile* file);

/** The browser record of the file (never null for a non-null file). Valid
 *  until settingsFree; the caller serialises its own access to it. */
BrowserSettings* settingsBrowser(SettingsFile* file);

/** Adds `section` (at the end) unless it exists. False when rejected, the name
 *  cannot be written as a section line, or memory runs out. */
bool settingsEnsureSection(SettingsFile* file, const char* section);

/** The value of `key` ("section:key"), or `def` when the key is missing, has
 *  no ':' or names a section (a section has no value). `def` must not be null. */
std::string settingsGetString(const SettingsFile* file, const char* key, const char* def);

/** The value read like strtol with base 0 ("0x10" is 16, "010" is 8), clamped
 *  to 32 bits; a value that is no number gives 0, a missing key `def`. */
int32_t settingsGetInt(const SettingsFile* file, const char* key, int32_t def);

/** The value as a decimal real, independent of the locale; no number (also
 *  nan and infinities) gives 0, a missing key `def`. */
double settingsGetDouble(const SettingsFile* file, const char* key, double def);

// Setters. Each stores one string under the lower-cased key, creating the
// key's section first when it is missing. New keys go after the existing ones;
// a key that exists keeps its place. A value that would not read back the
// same (a ';' or '#' in it, a line break, a leading quote or blank, a trailing
// blank or backslash, or a line too long for iniparser) is refused with a
// message on stderr and the old value stays. All return true when stored.

/** Stores "<value> \t; <comment>". */
bool settingsSetInt(SettingsFile* file, const char* key, int32_t value, const char* comment);
/** Stores "<value as %f> \t; <comment>" (always with a '.'). */
bool settingsSetDouble(SettingsFile* file, const char* key, double value, const char* comment);
/** Stores "<text> \t; <comment>". */
bool settingsSetText(SettingsFile* file, const char* key, const char* text, const char* comment);
/** Stores the one letter with "<letter> \t; <comment>", in quotes when it
 *  reads back only so (a quote, ';', '#', '\\', a blank). A NUL or a line
 *  break is refused as above. */
bool settingsSetLetter(SettingsFile* file, const char* key, char letter, const char* comment);
/** Stores "<value>" with no comment. */
bool settingsSetPlainInt(SettingsFile* file, const char* key, int32_t value);
/** Stores `text` as it is, with no comment. */
bool settingsSetPlainText(SettingsFile* file, const char* key, const char* text);
/** As settingsSetPlainText, and a text that reads back only in quotes (a
 *  ';', '#', outer blanks, ...) is written in them. Refused only when no
 *  quote can hold it (both kinds in it, or a line feed) or it is too long. */
bool settingsSetQuotableText(SettingsFile* file, const char* key, const char* text);

/** Writes the dictionary to `path`: sections in dictionary order, each as a
 *  blank line, "[section]", its "key = value" lines and a blank line, then one
 *  more blank line at the end. The text goes to a new file beside `path`,
 *  which is synced and renamed over it, so the old file stays whole until the
 *  new one is complete. The user's comment lines stand again above the
 *  section or key they stood above, and a key the program did not give a
 *  comment of its own keeps its trailing comment. Returns false (old file
 *  untouched, no temporary file left) when the file is kept (see
 *  settingsKeptReason) or any step fails (with a message on stderr). */
bool settingsWrite(SettingsFile* file, const char* path);

/** What settingsSave did. */
enum SettingsSaveResult {
    kSettingsSaved,   // the file was written
    kSettingsKept,    // the file was left as it is on purpose (settingsKeptReason)
    kSettingsFailed,  // writing failed; the old file is unchanged
};

/** As settingsWrite, telling a refusal from a failure; `error` (may be
 *  null) gets the errno of a failure. Prints nothing for a refusal: the
 *  caller says settingsKeptReason once. */
SettingsSaveResult settingsSave(SettingsFile* file, const char* path, int* error);

/** Why a save leaves the file loaded from disk as it is: iniparser rejected
 *  it, it exists but could not be read, is not a regular file or is
 *  read-only. Empty when a save will write it. */
std::string settingsKeptReason(const SettingsFile* file);

/** Removes the temporary files a settingsWrite of path left when it was
 *  killed before renaming. Only while nothing writes path (start-up, under
 *  the instance lock). Returns the files removed. */
int settingsRemoveStaleTemporaries(const char* path);

/** The dictionary as settingsWrite writes it (empty when rejected). */
std::string settingsDump(const SettingsFile* file);
