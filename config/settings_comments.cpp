// The user's comments in the settings file. iniparser drops them while
// reading; this reads the file once more, line by line as iniparser does,
// and notes each comment with the section or key it belongs to, so that the
// rewrite puts it back where it stood.
#include <cctype>
#include <string>

#include "config/settings_internal.h"

namespace {
std::string stripped(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1]))) --last;
    return s.substr(first, last - first);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The comment after the value of a key line, with the blanks before it
// ("rest" is what follows the '='), or "". A quoted value runs to its
// closing quote; a bare one to the first ';' or '#'.
std::string trailingOf(const std::string& rest) {
    size_t from = 0;
    const std::string value = stripped(rest);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'')) {
        const size_t close = value.find(value[0], 1);
        if (close == std::string::npos) return std::string();
        from = close + 1;
    }
    const size_t mark = value.find_first_of(";#", from);
    if (mark == std::string::npos) return std::string();
    size_t blanks = mark;
    while (blanks > from && std::isspace(static_cast<unsigned char>(value[blanks - 1]))) --blanks;
    const std::string comment = value.substr(mark);
    // A comment ending in '\\' would join the next line on reading.
    if (comment.back() == '\\') return std::string();
    return value.substr(blanks, mark - blanks) + comment;
}

// The next line of text from `at` (without its line feed); false at the end.
bool readLine(const std::string& text, size_t* at, std::string* line) {
    if (*at >= text.size()) return false;
    const size_t feed = text.find('\n', *at);
    const size_t stop = feed == std::string::npos ? text.size() : feed;
    line->assign(text, *at, stop - *at);
    *at = feed == std::string::npos ? text.size() : feed + 1;
    // iniparser reads a line as a C string: it ends at a NUL.
    const size_t nul = line->find('\0');
    if (nul != std::string::npos) line->resize(nul);
    return true;
}
}  // namespace

void settingsReadComments(SettingsFile* file, const std::string& all) {
    size_t at = 0;
    std::string section, raw;
    std::vector<std::string> pending;
    while (readLine(all, &at, &raw)) {
        std::string text = stripped(raw);
        // A line ending in '\\' goes on in the next one, as iniparser reads it.
        while (!text.empty() && text.back() == '\\' && readLine(all, &at, &raw)) {
            text.pop_back();
            text = stripped(text + stripped(raw));
        }
        // Empty, or a last line that would go on in a next one it lacks.
        if (text.empty() || text.back() == '\\') continue;
        if (text[0] == ';' || text[0] == '#') {
            pending.push_back(text);
            continue;
        }
        std::string owner;
        if (text[0] == '[' && text.back() == ']') {
            const size_t close = text.find(']');
            section = lower(stripped(text.substr(1, close - 1)));
            owner = section;
        } else {
            const size_t eq = text.find('=');
            if (eq == std::string::npos) continue;
            owner = section + ":" + lower(stripped(text.substr(0, eq)));
            const std::string trailing = trailingOf(text.substr(eq + 1));
            if (!trailing.empty())
                file->trailingComment[owner] = trailing;
            else
                file->trailingComment.erase(owner);
        }
        if (!pending.empty()) {
            std::vector<std::string>& before = file->commentsBefore[owner];
            before.insert(before.end(), pending.begin(), pending.end());
            pending.clear();
        }
    }
    file->commentsAtEnd = pending;
}
