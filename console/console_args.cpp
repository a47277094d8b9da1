// Reading a command's arguments: words, numbers and "#" numbers.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "console/console_internal.h"
#include "ui/text16.h"

// Turns the UTF-16 arguments of a command into UTF-8 text, cuts that text into words and reads
// numbers from them. The helpers keep no state, and a failed read is told by the return value
// rather than by a message. Words are parted by the space character alone. The "#" readers check
// the prefix and leave the digits to parseDecimal, while parseBaseZero works on the UTF-16 text
// directly. Ranges are not checked here, so a caller must test a number before using it as an
// index.
std::string argText(const char16_t* args, int length) {
    if (args == nullptr || length <= 0) return std::string();
    return text16ToUtf8(args, static_cast<size_t>(length));
}

// Only ' ' is stripped, so a tab stays. For "  a b " first is 2 and last is 4, which gives the
// three characters "a b".
std::string stripSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string unquotePath(const std::string& path) {
    const size_t n = path.size();
    if (n >= 2 && (path[0] == '"' || path[0] == '\'') && path[n - 1] == path[0])
        return path.substr(1, n - 2);
    return path;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        // Nothing but trailing spaces is left when this finds no start, and they make no word.
        if (start == std::string::npos) break;
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// Inner and trailing spaces of the rest are kept, so a file name may hold spaces: "#2 my mix.m3u"
// with count 1 gives "my mix.m3u".
std::string textAfterWords(const std::string& text, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos) return std::string();
        at = text.find(' ', at);
        if (at == std::string::npos) return std::string();
    }
    at = text.find_first_not_of(' ', at);
    return at == std::string::npos ? std::string() : text.substr(at);
}

bool parseDecimal(const std::string& word, long* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    // Rejects a word without digits, one with something after the number such as "12a", and one
    // that does not fit a long; *out is then left as it was.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
    *out = value;
    return true;
}

bool parseDecimalSaturated(const std::string& word, long* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);  // LONG_MAX or LONG_MIN on ERANGE
    if (end == word.c_str() || *end != '\0') return false;
    *out = value;
    return true;
}

long parseBaseZero(const char16_t* text, int length) {
    int i = 0;
    int base = 10;
    if (i + 1 < length && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        // "0x" counts as a prefix only before a hexadecimal digit. Thus "0x1F" gives 31, while
        // "0xg" stays at base 10 and gives the 0 before the x.
        int digit = i + 2 < length ? text[i + 2] : 0;
        if ((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f') ||
            (digit >= 'A' && digit <= 'F')) {
            base = 16;
            i += 2;
        }
    } else if (i < length && text[i] == u'0') {
        base = 8;
    }
    long value = 0;
    for (; i < length; ++i) {
        const char16_t c = text[i];
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        // A digit too large for the base ends the number: "12a" gives 12, and "089" is octal and
        // gives 0.
        if (d >= base) break;
        // Tested before the multiplication, because overflow of a signed long is undefined.
        if (value > (LONG_MAX - d) / base) return LONG_MAX;
        value = value * base + d;
    }
    return value;
}

// The sign passes through parseDecimal, so "#-3" succeeds with -3 and callers must check the lower
// bound.
bool parseHashNumber(const std::string& word, long* out) {
    if (word.size() < 2 || word[0] != '#') return false;
    return parseDecimal(word.substr(1), out);
}

// The order of the ends is not checked: "#7-3" succeeds with 7 and 3. "#-3" fails because nothing
// stands before the dash.
bool parseHashRange(const std::string& word, long* first, long* last) {
    if (word.size() < 2 || word[0] != '#') return false;
    const size_t dash = word.find('-', 1);
    if (dash == std::string::npos) {
        if (!parseDecimal(word.substr(1), first)) return false;
        *last = *first;
        return true;
    }
    std::string second = word.substr(dash + 1);
    if (!second.empty() && second[0] == '#') second.erase(0, 1);
    // *first may already be written when the second number fails, so neither value counts unless
    // the result is true.
    return parseDecimal(word.substr(1, dash - 1), first) && parseDecimal(second, last);
}
