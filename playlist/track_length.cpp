#include "playlist/track_length.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Appends the decimal digits of v (at least `width`, zero padded).
char* putNumber(char* out, uint64_t v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width) digits[n++] = '0';
    while (n) *out++ = digits[--n];
    return out;
}

}  // namespace

int lengthFormat(int64_t seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (seconds <= 0) return 0;
    // Formatted by hand: a library load formats one length per track.
    uint64_t hours = static_cast<uint64_t>(seconds) / 3600;
    uint64_t minutes = (static_cast<uint64_t>(seconds) / 60) % 60;
    uint64_t secs = static_cast<uint64_t>(seconds) % 60;
    char text[48];
    char* p = text;
    if (hours != 0) {
        p = putNumber(p, hours, 1);
        *p++ = ':';
        p = putNumber(p, minutes, 2);
    } else if (minutes != 0) {
        p = putNumber(p, minutes, 1);
    } else {
        *p++ = '0';
    }
    *p++ = ':';
    p = putNumber(p, secs, 2);
    size_t n = static_cast<size_t>(p - text);
    if (n > size - 1) n = size - 1;
    memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int64_t lengthReadNumber(const char* text) {
    if (!text) return 0;
    // A library load reads one length per track, almost always a few plain
    // digits: those need no strtoll. Anything else (a sign, spaces, text
    // after the digits, more digits than int64 surely holds) goes to it.
    constexpr int kPlainDigits = 18;
    int64_t value = 0;
    int n = 0;
    for (; n < kPlainDigits && text[n] >= '0' && text[n] <= '9'; ++n)
        value = value * 10 + (text[n] - '0');
    if (n > 0 && text[n] == '\0') return value;
    return strtoll(text, nullptr, 10);  // saturates on overflow
}

int32_t lengthParse(const char* text) {
    if (!text) return 0;
    int colons = 0;
    for (const char* p = text; *p; ++p) colons += (*p == ':');
    int want = colons > 1 ? 3 : colons + 1;
    // Read like sscanf("%d:%d:%d"): the first field that is not a number,
    // or a missing ':' after a field, ends the reading; unread fields are 0.
    int64_t fields[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < want; ++i) {
        char* end = nullptr;
        long long v = strtoll(p, &end, 10);
        if (end == p) break;
        fields[i] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v;
        if (*end != ':') break;
        p = end + 1;
    }
    int64_t total;
    if (want == 3)
        total = fields[0] * 3600 + fields[1] * 60 + fields[2];
    else if (want == 2)
        total = fields[0] * 60 + fields[1];
    else
        total = fields[0];
    if (total > INT32_MAX) return INT32_MAX;
    if (total < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(total);
}
