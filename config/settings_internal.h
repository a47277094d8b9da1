// What the settings file's own sources share: the record behind SettingsFile
// and the rules for lines that iniparser reads back unchanged.
#pragma once

#include <iniparser.h>

#include <mutex>
#include <set>
#include <string>

#include "config/settings_file.h"

struct SettingsFile {
    mutable std::mutex lock;
    dictionary* dict;  // null when iniparser rejected the file
    bool rejected;
    // Keys whose stored value ends in the comment our setters append; their
    // ';' is meant, every other value is quoted when it needs it.
    std::set<std::string> commented;
    BrowserSettings browser;
};

/** iniparser reads lines into 1024 bytes; with the line feed and its end mark
 *  a line may hold at most this many bytes. */
constexpr size_t kSettingsLineLimit = 1022;

/** True when `value`, written unquoted after "key = ", reads back exactly. */
bool settingsValueReadsBack(const std::string& value);

/** The text the writer puts after "name = " for a value without comment:
 *  the form (bare, in the quote it does not hold, or bare before an empty
 *  comment) that the reader takes back as exactly `value`. False when there
 *  is none. */
bool settingsValueText(const std::string& name, const std::string& value, std::string* out);
