// Seconds to time text and back.
#include <cstdio>

#include "ui/draw.h"

int formatSeconds(int64_t seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (seconds == 0) return 0;
    // Hours and minutes are ints; no real duration comes near the limit.
    const int64_t kLimit = int64_t{2147483647} * 60;
    if (seconds > kLimit) seconds = kLimit;
    if (seconds < -kLimit) seconds = -kLimit;
    const int hours = int(double(seconds) * (1.0 / 3600.0));
    const int minutes = int(double(seconds) * (1.0 / 60.0)) % 60;
    const int secs = int(seconds % 60);
    int n;
    if (hours != 0)
        n = snprintf(buffer, size, "%i:%02i:%02i", hours, minutes, secs);
    else if (minutes != 0)
        n = snprintf(buffer, size, "%i:%02i", minutes, secs);
    else
        n = snprintf(buffer, size, "0:%.2i", secs);
    if (n < 0) return 0;
    return size_t(n) < size ? n : int(size - 1);
}

namespace {

bool isSpace(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a decimal field as "%d" does: blanks, a sign, digits. False when no
// digit follows. Values beyond int stop growing.
template <typename Char>
bool readInt(const Char*& p, int& value) {
    while (isSpace(char32_t(*p))) ++p;
    const Char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    long long v = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        if (v < 100000000000LL) v = v * 10 + (*q - '0');
    }
    if (v > 2147483647LL) v = 2147483647LL;
    value = int(negative ? -v : v);
    p = q;
    return true;
}

// The fields "a:b:c", "a:b" or "a" by the number of colons; reading stops at
// the first field or separator that does not match, the rest stay 0.
template <typename Char>
int parseFields(const Char* text) {
    if (!text) return 0;
    int colons = 0;
    for (const Char* p = text; *p; ++p) colons += *p == ':';
    const int count = colons > 1 ? 3 : colons == 1 ? 2 : 1;
    int fields[3] = {0, 0, 0};
    const Char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ':') break;
            ++p;
        }
        if (!readInt(p, fields[i])) break;
    }
    long long total;
    if (count == 3)
        total = fields[0] * 3600LL + fields[1] * 60LL + fields[2];
    else if (count == 2)
        total = fields[0] * 60LL + fields[1];
    else
        total = fields[0];
    return int(total);
}

}  // namespace

int parseTimeText(const char* text) {
    return parseFields(text);
}
int parseTimeText(const char16_t* text) {
    return parseFields(text);
}
