// Reading the settings file into an iniparser dictionary in one pass.
//
// iniparser_load looks each key up among all the keys read before it, so a
// file of many keys takes time in the square of its size (a 5 MB file
// takes seconds). This reader follows iniparser 4.1's own rules, line by
// line: the same line buffer and its limit, the same continuation of lines
// ending in '\\', the same sscanf patterns that tell sections, values and
// errors apart, the same messages; only the look-up of a key read before
// goes through a hash table. The result is the dictionary iniparser_load
// gives: the same keys, values and order.
#include <iniparser.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/settings_internal.h"

namespace {

constexpr int kLineSize = 1024;  // iniparser's ASCIILINESZ

// fgets over bytes in memory; `ended` is what feof would tell afterwards.
struct Reader {
    const char* at;
    const char* end;
    bool ended = false;

    char* gets(char* buf, int size) {
        if (size <= 0) return nullptr;
        if (size == 1) {  // as glibc: nothing read, no end seen
            buf[0] = '\0';
            return buf;
        }
        if (at >= end) {
            ended = true;
            return nullptr;
        }
        int n = 0;
        while (n < size - 1) {
            if (at >= end) {
                ended = true;
                break;
            }
            const char c = *at++;
            buf[n++] = c;
            if (c == '\n') break;
        }
        buf[n] = '\0';
        return buf;
    }
};

bool blank(char c) {
    return std::isspace(static_cast<int>(c)) != 0;
}

// iniparser's strstrip: blanks off both ends, in place; returns the length.
size_t strip(char* s) {
    char* last = s + std::strlen(s);
    char* from = s;
    while (*from && blank(*from)) ++from;
    while (last > from && blank(*(last - 1))) --last;
    *last = '\0';
    std::memmove(s, from, static_cast<size_t>(last - from) + 1);
    return static_cast<size_t>(last - from);
}

// iniparser's strlwc over at most len - 1 characters.
void lower(char* s, size_t len) {
    if (len == 0) return;
    size_t i = 0;
    while (s[i] != '\0' && i < len - 1) {
        s[i] = static_cast<char>(std::tolower(static_cast<int>(s[i])));
        ++i;
    }
    s[i] = '\0';
}

enum LineKind { kLineEmpty, kLineComment, kLineSection, kLineValue, kLineError };

// iniparser_line: what the line is, with its section, key and value.
LineKind classify(const char* input, char* section, char* key, char* value) {
    char line[kLineSize + 1];
    const size_t length = std::strlen(input);
    std::memcpy(line, input, length + 1);  // input is one line of at most kLineSize bytes
    const size_t len = strip(line);
    if (len < 1) return kLineEmpty;
    if (line[0] == '#' || line[0] == ';') return kLineComment;
    if (line[0] == '[' && line[len - 1] == ']') {
        // A section line without a name leaves the section as it was.
        std::sscanf(line, "[%[^]]", section);
        strip(section);
        lower(section, len);
        return kLineSection;
    }
    if (std::sscanf(line, "%[^=] = \"%[^\"]\"", key, value) == 2 ||
        std::sscanf(line, "%[^=] = '%[^\']'", key, value) == 2) {
        strip(key);
        lower(key, len);
        return kLineValue;  // a quoted value keeps its blanks
    }
    if (std::sscanf(line, "%[^=] = %[^;#]", key, value) == 2) {
        strip(key);
        lower(key, len);
        strip(value);
        if (std::strcmp(value, "\"\"") == 0 || std::strcmp(value, "''") == 0) value[0] = '\0';
        return kLineValue;
    }
    if (std::sscanf(line, "%[^=] = %[;#]", key, value) == 2 ||
        std::sscanf(line, "%[^=] %[=]", key, value) == 2) {
        strip(key);
        lower(key, len);
        value[0] = '\0';
        return kLineValue;
    }
    return kLineError;
}

// The dictionary being built: keys in the order dictionary_set gives them,
// a key set again keeping its place.
struct Entries {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    std::vector<bool> hasValue;
    std::unordered_map<std::string, size_t> index;

    void set(const std::string& key, const char* value) {
        auto found = index.find(key);
        size_t i;
        if (found == index.end()) {
            i = keys.size();
            index.emplace(key, i);
            keys.push_back(key);
            values.emplace_back();
            hasValue.push_back(false);
        } else {
            i = found->second;
        }
        hasValue[i] = value != nullptr;
        values[i] = value != nullptr ? value : "";
    }
};

dictionary* toDictionary(const Entries& e) {
    dictionary* d = dictionary_new(static_cast<int>(e.keys.size()));
    if (d == nullptr) return nullptr;
    for (size_t i = 0; i < e.keys.size(); ++i) {
        d->key[i] = strdup(e.keys[i].c_str());
        d->val[i] = e.hasValue[i] ? strdup(e.values[i].c_str()) : nullptr;
        d->hash[i] = dictionary_hash(e.keys[i].c_str());
        d->n = static_cast<int>(i) + 1;
        if (d->key[i] == nullptr || (e.hasValue[i] && d->val[i] == nullptr)) {
            dictionary_del(d);
            return nullptr;
        }
    }
    return d;
}

}  // namespace

dictionary* settingsParse(const char* name, const std::string& text) {
    Reader in{text.data(), text.data() + text.size()};
    char line[kLineSize + 1] = {};
    char section[kLineSize + 1] = {};
    char key[kLineSize + 1] = {};
    char value[kLineSize + 1] = {};
    int last = 0, lineNumber = 0, errors = 0;
    Entries entries;
    // About one key a line: no table grows while reading.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    entries.keys.reserve(lines);
    entries.values.reserve(lines);
    entries.hasValue.reserve(lines);
    entries.index.reserve(lines);
    while (in.gets(line + last, kLineSize - last) != nullptr) {
        ++lineNumber;
        int len = static_cast<int>(std::strlen(line)) - 1;
        if (len <= 0) continue;
        if (line[len] != '\n' && !in.ended) {
            std::fprintf(stderr, "iniparser: input line too long in %s (%d)\n", name, lineNumber);
            return nullptr;
        }
        while (len >= 0 && (line[len] == '\n' || blank(line[len]))) line[len--] = '\0';
        if (len < 0) len = 0;
        if (line[len] == '\\') {  // the value goes on in the next line
            last = len;
            continue;
        }
        last = 0;
        switch (classify(line, section, key, value)) {
            case kLineSection:
                entries.set(section, nullptr);
                break;
            case kLineValue:
                entries.set(std::string(section) + ":" + key, value);
                break;
            case kLineError:
                std::fprintf(stderr, "iniparser: syntax error in %s (%d):\n-> %s\n", name,
                             lineNumber, line);
                ++errors;
                break;
            default:
                break;
        }
        line[0] = '\0';  // iniparser clears the whole buffer; only its start is read again
    }
    if (errors > 0) return nullptr;
    dictionary* d = toDictionary(entries);
    if (d == nullptr) std::fprintf(stderr, "iniparser: memory allocation failure\n");
    return d;
}
