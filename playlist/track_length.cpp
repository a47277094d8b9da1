#include "playlist/track_length.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int lengthFormat(int64_t seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (seconds <= 0) return 0;
    long long hours = seconds / 3600;
    int minutes = static_cast<int>((seconds / 60) % 60);
    int secs = static_cast<int>(seconds % 60);
    int n;
    if (hours != 0)
        n = snprintf(buffer, size, "%lld:%02i:%02i", hours, minutes, secs);
    else if (minutes != 0)
        n = snprintf(buffer, size, "%i:%02i", minutes, secs);
    else
        n = snprintf(buffer, size, "0:%.2i", secs);
    if (n < 0) return 0;
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

int64_t lengthReadNumber(const char* text) {
    if (!text) return 0;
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
