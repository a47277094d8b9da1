// Writing the settings file: the text of the dictionary, and replacing the
// file on disk so that a crash or a full disk never leaves it half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "config/settings_file.h"
#include "config/settings_internal.h"
#include "platform/fs_replace.h"

namespace {
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trimmed(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && isBlank(s[first])) ++first;
    while (last > first && isBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

// The value iniparser takes from a line "name = <text>": after the '=' and
// any blanks, a quote followed by at least one other character starts a
// quoted value, which runs to the next such quote (or the end of the line)
// and keeps its blanks; otherwise the value runs to the first ';' or '#',
// trimmed, and a bare "" or '' stands for the empty value.
std::string valueRead(const std::string& text) {
    const std::string rest = trimmed(text);
    if (rest.size() >= 2 && (rest[0] == '"' || rest[0] == '\'') && rest[1] != rest[0])
        return rest.substr(1, rest.find(rest[0], 1) - 1);
    const std::string value = trimmed(rest.substr(0, rest.find_first_of(";#")));
    return value == "\"\"" || value == "''" ? std::string() : value;
}

// Whether "name = <text>" is read as one key line at all: not a section
// line (which starts with '[' and ends with ']'), not continued on the next
// line (a '\\' at its end), not broken by a line feed.
bool keyLineHolds(const std::string& name, const std::string& text) {
    const std::string rest = trimmed(text);
    const char last = rest.empty() ? '=' : rest.back();
    return text.find('\n') == std::string::npos && last != '\\' && !(name[0] == '[' && last == ']');
}

bool hasBlankEdge(const std::string& s) {
    return !s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) ||
                          std::isspace(static_cast<unsigned char>(s.back())));
}

// A key name that, at the start of a "name = value" line, reads back as
// itself: not empty, no '=' (the reader cuts the name there), no blank edge
// (trimmed), no line feed, no comment mark first.
bool nameReadsBack(const std::string& name) {
    return !name.empty() && name.find_first_of("=\n") == std::string::npos && !hasBlankEdge(name) &&
           name[0] != ';' && name[0] != '#';
}

// A section name that "[name]" reads back as: no ']' (the reader stops at
// the first), no line feed, no blank edge. The empty name needs a blank
// inside the brackets: "[]" does not read as a section at all.
bool sectionReadsBack(const std::string& name) {
    return name.find_first_of("]\n") == std::string::npos && !hasBlankEdge(name);
}

std::string sectionLine(const std::string& name) {
    return name.empty() ? "[ ]" : "[" + name + "]";
}

// The line of key i, written under a section whose "section:" prefix is
// `prefix` bytes long; false (and a message) when no line reads back as it.
bool keyLine(const SettingsFile* file, int i, size_t prefix, std::string* line) {
    const char* key = file->dict->key[i];
    const std::string name(key + prefix);
    const std::string raw(file->dict->val[i]);
    std::string value;
    // Values our setters stored end in their comment and were checked then.
    const bool ours = file->commented.count(key) != 0;
    if (ours && keyLineHolds(name, raw)) {
        value = raw;
    } else if (ours || !settingsValueText(name, raw, &value)) {
        std::fprintf(stderr, "settings: value of %s cannot be written back; dropped\n", key);
        return false;
    }
    // The user's comment after a value the program gave no comment of its
    // own stays, when the line still reads back the same with it. It takes
    // the place of the empty comment that holds a value ending in '\\', and
    // after an empty value the blanks before it are the writer's " = ".
    const auto note = file->trailingComment.find(key);
    if (!ours && note != file->trailingComment.end()) {
        const std::string& kept = note->second;
        const size_t mark = kept.find_first_of(";#");
        std::string base = value;
        if (base.size() == raw.size() + 2 && base.compare(0, raw.size(), raw) == 0 &&
            base.compare(raw.size(), 2, " ;") == 0)
            base = raw;
        const std::string with = base.empty() ? kept.substr(mark) : base + kept;
        if (mark != std::string::npos && keyLineHolds(name, with) && valueRead(with) == raw &&
            name.size() + 3 + with.size() <= kSettingsLineLimit)
            value = with;
    }
    // A longer line would make iniparser refuse the whole file next time; the
    // blanks around '=' go first.
    if (name.size() + 3 + value.size() <= kSettingsLineLimit) {
        *line = name + " = " + value + "\n";
    } else if (name.size() + 1 + value.size() <= kSettingsLineLimit) {
        *line = name + "=" + value + "\n";
    } else {
        std::fprintf(stderr, "settings: line of %s too long to write back; dropped\n", key);
        return false;
    }
    return true;
}

// Whether key i can be written in section s ("" for the lines above the
// first section): its name starts with "s:" and what follows reads back.
bool fitsSection(const char* key, const char* section) {
    const size_t len = std::strlen(section);
    return std::strncmp(key, section, len) == 0 && key[len] == ':' &&
           nameReadsBack(std::string(key + len + 1));
}

std::string dumpLocked(const SettingsFile* file) {
    std::string text;
    const dictionary* d = file->dict;
    if (d == nullptr) return text;
    const auto count = static_cast<size_t>(d->size);
    auto isKey = [d](size_t i) { return d->key[i] != nullptr && d->val[i] != nullptr; };
    std::vector<int> sections;
    for (size_t i = 0; i < count; ++i) {
        if (d->key[i] == nullptr || d->val[i] != nullptr) continue;
        if (sectionReadsBack(d->key[i]))
            sections.push_back(static_cast<int>(i));
        else
            std::fprintf(stderr, "settings: section [%s] cannot be written back; dropped\n",
                         d->key[i]);
    }

    // A key goes back into the section it was read in: the nearest one before
    // it in the dictionary whose name it starts with (keys read from the file
    // follow their section line; new keys are added after everything). A
    // section name may itself hold ':', so the longest such prefix is not
    // always the right one: "a::k" read in [a] is the key ":k" there, while
    // in [a:] it would be the empty name. A key that took the place of a
    // section entry may stand before every section: it goes to the first one
    // that fits. A key without a ':' before any section line ("" section)
    // is written above the first section line.
    //
    // The sections a key may belong to are those named by the part before
    // one of its ':', looked up by name, so a file of many sections and keys
    // is written in time linear in its size.
    constexpr int kNone = -1, kTop = -2;
    std::unordered_map<std::string, std::vector<int>> byName;  // dictionary positions, rising
    for (const int s : sections) byName[d->key[s]].push_back(s);
    std::vector<int> owner(count, kNone);
    for (size_t i = 0; i < count; ++i) {
        if (!isKey(i)) continue;
        const std::string key = d->key[i];
        int before = kNone, first = kNone;
        for (size_t colon = key.find(':'); colon != std::string::npos;
             colon = key.find(':', colon + 1)) {
            const auto named = byName.find(key.substr(0, colon));
            if (named == byName.end() || !nameReadsBack(key.substr(colon + 1))) continue;
            const std::vector<int>& at = named->second;
            const auto after = std::lower_bound(at.begin(), at.end(), static_cast<int>(i));
            if (after != at.begin()) before = std::max(before, *(after - 1));
            if (first == kNone || at.front() < first) first = at.front();
        }
        owner[i] = before != kNone ? before : first;
        if (owner[i] == kNone && fitsSection(d->key[i], "")) owner[i] = kTop;
        if (owner[i] == kNone)
            std::fprintf(stderr, "settings: %s cannot be written back; dropped\n", d->key[i]);
    }
    std::unordered_map<int, std::vector<size_t>> members;  // the keys of each section, in order
    for (size_t i = 0; i < count; ++i)
        if (owner[i] >= 0) members[owner[i]].push_back(i);
    // The lines above the first section line read as ":name".
    std::string line;
    // The user's comment lines go back above what they stood above.
    auto comments = [file, &text](const std::string& whose) {
        const auto found = file->commentsBefore.find(whose);
        if (found == file->commentsBefore.end()) return;
        for (const std::string& comment : found->second) text += comment + "\n";
    };
    auto keyWithComments = [&](size_t i, size_t prefix) {
        if (!keyLine(file, static_cast<int>(i), prefix, &line)) return;
        comments(d->key[i]);
        text += line;
    };
    for (size_t i = 0; i < count; ++i)
        if (owner[i] == kTop) keyWithComments(i, 1);
    for (const int s : sections) {
        text += "\n";
        comments(d->key[s]);
        text += sectionLine(d->key[s]) + "\n";
        const size_t prefix = std::strlen(d->key[s]) + 1;
        for (const size_t i : members[s]) keyWithComments(i, prefix);
        text += "\n";
    }
    for (const std::string& comment : file->commentsAtEnd) text += comment + "\n";
    text += "\n";
    return text;
}

bool replaceFile(const char* path, const std::string& text, int* error) {
    FsReplace save;
    if (!fsReplaceBegin(&save, path)) {
        *error = save.error;
        return false;
    }
    bool ok = fsWriteAll(save.fd, text) && fsync(save.fd) == 0;
    int err = ok ? 0 : errno;
    if (close(save.fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!fsReplaceFinish(&save, ok)) {
        *error = err != 0 ? err : save.error;
        return false;
    }
    return true;
}
}  // namespace

bool settingsValueText(const std::string& name, const std::string& value, std::string* out) {
    // Bare; in either quote; bare with an empty comment after it, which
    // keeps a '\\' at its end from continuing the line.
    for (const std::string& text : {value, '"' + value + '"', '\'' + value + '\'', value + " ;"}) {
        if (keyLineHolds(name, text) && valueRead(text) == value) {
            *out = text;
            return true;
        }
    }
    return false;
}

std::string settingsDump(const SettingsFile* file) {
    if (file == nullptr) return std::string();
    std::lock_guard<std::mutex> hold(file->lock);
    return dumpLocked(file);
}

int settingsRemoveStaleTemporaries(const char* path) {
    return fsRemoveTemporaries(path);
}

SettingsSaveResult settingsSave(SettingsFile* file, const char* path, int* error) {
    if (error != nullptr) *error = 0;
    if (file == nullptr || path == nullptr) return kSettingsFailed;
    std::string text;
    {
        std::lock_guard<std::mutex> hold(file->lock);
        if (file->rejected || !file->kept.empty()) return kSettingsKept;
        text = dumpLocked(file);
    }
    // A file made read-only (or replaced by something else) while the
    // program ran is left alone as well.
    const FsTargetKind kind = fsTargetKind(path);
    if (kind == kFsTargetReadOnly || kind == kFsTargetOther) {
        std::lock_guard<std::mutex> hold(file->lock);
        file->kept = kind == kFsTargetReadOnly ? "it is read-only" : "it is not a regular file";
        return kSettingsKept;
    }
    int failure = 0;
    if (replaceFile(path, text, &failure)) return kSettingsSaved;
    std::fprintf(stderr, "settings: cannot write %s: %s; the old file is kept\n", path,
                 std::strerror(failure));
    if (error != nullptr) *error = failure;
    return kSettingsFailed;
}

bool settingsWrite(SettingsFile* file, const char* path) {
    return settingsSave(file, path, nullptr) == kSettingsSaved;
}
