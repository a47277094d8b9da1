// What the settings file's own sources share: the record behind SettingsFile
// and the rules for lines that iniparser reads back unchanged.
#pragma once

#include <iniparser.h>

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/settings_file.h"

struct SettingsFile {
    mutable std::mutex lock;
    dictionary* dict;  // null when iniparser rejected the file
    bool rejected;
    // Keys whose stored value ends in the comment our setters append; their
    // ';' is meant, every other value is quoted when it needs it.
    std::set<std::string> commented;
    BrowserSettings browser;
    // Why the file on disk must stay as it is ("" when it may be rewritten).
    std::string kept;
    // The user's comments, put back where they stood when the file is
    // rewritten: the comment lines above a section line or key line (by
    // the section's name or the key's "section:key"), the trailing comment
    // of a key line, and the comment lines after the last line.
    std::unordered_map<std::string, std::vector<std::string>> commentsBefore;
    std::unordered_map<std::string, std::string> trailingComment;
    std::vector<std::string> commentsAtEnd;
};

/** Reads the comments of the file's text into `file` (which holds the
 *  dictionary read from it). */
void settingsReadComments(SettingsFile* file, const std::string& text);

/** The dictionary iniparser_load makes of a file named `name` holding
 *  `text` (with its messages on stderr), in time linear in the text; null
 *  when iniparser would reject it or memory runs out. */
dictionary* settingsParse(const char* name, const std::string& text);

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
