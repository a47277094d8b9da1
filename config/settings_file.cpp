#include "config/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/settings_internal.h"
#include "platform/fs_replace.h"

namespace {
const char* const kStandardSections[] = {"general", "hotkeys", "browser"};

std::string lowerCase(const char* text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool hasBlankEdge(const std::string& s) {
    return !s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) ||
                          std::isspace(static_cast<unsigned char>(s.back())));
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// A section line "[name]" reads back as the same lower-case name.
bool sectionUsable(const std::string& name) {
    return !name.empty() && name.find_first_of("]:") == std::string::npos && !hasLineBreak(name) &&
           !hasBlankEdge(name) && name.size() + 2 <= kSettingsLineLimit;
}

// A lower-cased "section:key" whose line reads back under the same key. The
// section ends at the first ':'.
bool keyUsable(const std::string& key, std::string* section, std::string* name) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == key.size()) return false;
    *section = key.substr(0, colon);
    *name = key.substr(colon + 1);
    return sectionUsable(*section) && name->find_first_of("=;#[]") == std::string::npos &&
           !hasLineBreak(*name) && !hasBlankEdge(*name);
}

bool hasSection(const dictionary* dict, const std::string& section) {
    static const char kAbsent[] = "";
    return dictionary_get(dict, section.c_str(), kAbsent) != kAbsent;
}

// The stored text of a key, or null when it is missing or is a section (a
// section's value is null: the lookup that crashes iniparser's getint).
const char* lookUp(const SettingsFile* file, const char* key) {
    if (file == nullptr || file->dict == nullptr || key == nullptr) return nullptr;
    const std::string lower = lowerCase(key);
    if (lower.find(':') == std::string::npos) return nullptr;
    return dictionary_get(file->dict, lower.c_str(), nullptr);
}

bool ensureSectionLocked(SettingsFile* file, const std::string& section) {
    if (hasSection(file->dict, section)) return true;
    if (dictionary_set(file->dict, section.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "settings: out of memory adding section %s\n", section.c_str());
        return false;
    }
    return true;
}

// Stores `value` under `key` after checking that the line reads back: `value`
// is the part that must survive, `comment` (null for none) is appended to it.
// How a value that does not read back bare may still be stored.
enum class Quoting {
    kNone,     // refused
    kDone,     // the value is already in quotes the reader takes off again
    kOnWrite,  // stored bare; the writer puts it in quotes (no comment only)
};

// Stores `value` under `key` after checking that the line reads back: `value`
// is the part that must survive, `comment` (null for none) is appended to it.
bool store(SettingsFile* file, const char* key, const std::string& value, const char* comment,
           Quoting quoting = Quoting::kNone) {
    if (file == nullptr || key == nullptr) return false;
    std::lock_guard<std::mutex> hold(file->lock);
    if (file->rejected) return false;
    const std::string lower = lowerCase(key);
    std::string section, name;
    if (!keyUsable(lower, &section, &name)) {
        std::fprintf(stderr, "settings: \"%s\" cannot be a key of the file\n", key);
        return false;
    }
    std::string text = value;
    bool fits = quoting == Quoting::kDone || settingsValueReadsBack(value);
    size_t quotes = 0;
    if (!fits && quoting == Quoting::kOnWrite && comment == nullptr) {
        // Stored bare: the writer finds the form that reads back.
        std::string written;
        fits = settingsValueText(name, value, &written);
        quotes = written.size() - value.size();
    }
    if (comment != nullptr) {
        const std::string note(comment);
        // A comment ending in '\' would join the next line on reading.
        fits = fits && !hasLineBreak(note) && (note.empty() || note.back() != '\\');
        text += " \t; " + note;
    }
    // The writer drops the blanks around '=' from a line that is too long
    // with them.
    if (!fits || name.size() + 1 + text.size() + quotes > kSettingsLineLimit) {
        std::fprintf(stderr, "settings: value of %s would not read back, kept the old one\n",
                     lower.c_str());
        return false;
    }
    if (!ensureSectionLocked(file, section)) return false;
    if (dictionary_set(file->dict, lower.c_str(), text.c_str()) != 0) {
        std::fprintf(stderr, "settings: out of memory setting %s\n", lower.c_str());
        return false;
    }
    if (comment != nullptr)
        file->commented.insert(lower);
    else
        file->commented.erase(lower);
    return true;
}

std::string formatReal(double value) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc()) return "0.000000";
    return std::string(buf, res.ptr);
}
}  // namespace

bool settingsValueReadsBack(const std::string& value) {
    // Only a line feed ends a line; a carriage return inside the value stays
    // in it (at its edges it is a blank the reader trims).
    if (value.find_first_of(";#\n") != std::string::npos || hasBlankEdge(value)) return false;
    // A leading quote makes iniparser read a quoted value; a trailing '\'
    // continues the line.
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) return false;
    return value.empty() || value.back() != '\\';
}

namespace {
// The whole file behind fd; false with errno when a read fails.
bool readWhole(int fd, std::string* text) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buf, static_cast<size_t>(n));
    }
}
}  // namespace

SettingsFile* settingsLoad(const char* path) {
    SettingsFile* file = new (std::nothrow) SettingsFile();
    if (file == nullptr) return nullptr;
    // iniparser gives null both for a file it cannot open and for one it
    // rejects; only a missing file may be made at exit, so tell them apart.
    const FsTargetKind kind = fsTargetKind(path);
    const int fd =
        path != nullptr && kind != kFsTargetOther ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    const int openError = errno;
    if (fd < 0) {
        std::fprintf(stderr, "iniparser: cannot open %s\n", path != nullptr ? path : "(null)");
        file->dict = dictionary_new(0);
        // A file that is there but could not be read is the user's: it stays.
        if (kind == kFsTargetOther)
            file->kept = "it is not a regular file or a link to one";
        else if (kind != kFsTargetMissing)
            file->kept = std::string("it cannot be read (") + std::strerror(openError) + ")";
    } else {
        std::string text;
        const bool read = readWhole(fd, &text);
        close(fd);
        file->dict = read ? settingsParse(path, text) : nullptr;
        if (!read) {
            file->rejected = true;
            file->kept = std::string("it cannot be read (") + std::strerror(errno) + ")";
        } else if (file->dict == nullptr) {
            file->rejected = true;
            file->kept = "iniparser could not read it; it is not used";
        } else {
            settingsReadComments(file, text);
            if (kind == kFsTargetReadOnly) file->kept = "it is read-only";
        }
    }
    file->browser.filter = 0;
    file->browser.sort = 1;
    if (file->rejected) return file;
    if (file->dict == nullptr) {
        delete file;
        return nullptr;
    }
    for (const char* section : kStandardSections) ensureSectionLocked(file, section);
    return file;
}

std::string settingsKeptReason(const SettingsFile* file) {
    if (file == nullptr) return std::string();
    std::lock_guard<std::mutex> hold(file->lock);
    return file->kept;
}

void settingsFree(SettingsFile* file) {
    if (file == nullptr) return;
    if (file->dict != nullptr) iniparser_freedict(file->dict);
    delete file;
}

bool settingsRejected(const SettingsFile* file) {
    return file != nullptr && file->rejected;
}

BrowserSettings* settingsBrowser(SettingsFile* file) {
    return file != nullptr ? &file->browser : nullptr;
}

bool settingsEnsureSection(SettingsFile* file, const char* section) {
    if (file == nullptr || section == nullptr) return false;
    std::lock_guard<std::mutex> hold(file->lock);
    const std::string lower = lowerCase(section);
    if (file->rejected || !sectionUsable(lower)) return false;
    return ensureSectionLocked(file, lower);
}

std::string settingsGetString(const SettingsFile* file, const char* key, const char* def) {
    if (def == nullptr) def = "";
    if (file == nullptr) return def;
    std::lock_guard<std::mutex> hold(file->lock);
    const char* value = lookUp(file, key);
    return value != nullptr ? value : def;
}

int32_t settingsGetInt(const SettingsFile* file, const char* key, int32_t def) {
    if (file == nullptr) return def;
    std::lock_guard<std::mutex> hold(file->lock);
    const char* value = lookUp(file, key);
    if (value == nullptr) return def;
    const long n = std::strtol(value, nullptr, 0);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

double settingsGetDouble(const SettingsFile* file, const char* key, double def) {
    if (file == nullptr) return def;
    std::lock_guard<std::mutex> hold(file->lock);
    const char* value = lookUp(file, key);
    if (value == nullptr) return def;
    // from_chars, not strtod: the program runs in the user's locale, where
    // strtod may want a decimal comma the file never has.
    const char* begin = value;
    while (std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    if (*begin == '+') ++begin;
    const char* end = begin + std::char_traits<char>::length(begin);
    double out = 0;
    const auto res = std::from_chars(begin, end, out);
    if (res.ec != std::errc() || !std::isfinite(out)) return 0;
    return out;
}

bool settingsSetInt(SettingsFile* file, const char* key, int32_t value, const char* comment) {
    return store(file, key, std::to_string(value), comment != nullptr ? comment : "");
}

bool settingsSetDouble(SettingsFile* file, const char* key, double value, const char* comment) {
    return store(file, key, formatReal(value), comment != nullptr ? comment : "");
}

bool settingsSetText(SettingsFile* file, const char* key, const char* text, const char* comment) {
    if (text == nullptr) return false;
    return store(file, key, text, comment != nullptr ? comment : "");
}

bool settingsSetLetter(SettingsFile* file, const char* key, char letter, const char* comment) {
    if (comment == nullptr) comment = "";
    const std::string text(1, letter);
    if (letter == '\0' || letter == '\n' || letter == '\r') {
        std::fprintf(stderr, "settings: letter %d of %s cannot be written, kept the old one\n",
                     static_cast<unsigned char>(letter), key != nullptr ? key : "(null)");
        return false;
    }
    if (settingsValueReadsBack(text)) return store(file, key, text, comment);
    // A quote, a comment mark, a blank or a backslash holds only between quotes.
    const char quote = letter == '"' ? '\'' : '"';
    return store(file, key, quote + text + quote, comment, Quoting::kDone);
}

bool settingsSetQuotableText(SettingsFile* file, const char* key, const char* text) {
    if (text == nullptr) return false;
    return store(file, key, text, nullptr, Quoting::kOnWrite);
}

bool settingsSetPlainInt(SettingsFile* file, const char* key, int32_t value) {
    return store(file, key, std::to_string(value), nullptr);
}

bool settingsSetPlainText(SettingsFile* file, const char* key, const char* text) {
    if (text == nullptr) return false;
    return store(file, key, text, nullptr);
}
