// Diagnostics and name checks shared by the platform files.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/plat_internal.h"

void platLog(const char* fmt, ...) {
    // Longer messages are cut to 511 bytes plus the null; vsnprintf never writes past the array.
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    fprintf(stderr, "quorbel: platform: %s\n", line);
}

bool platNameValid(const char* name) {
    if (!name || !*name) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    size_t n = strlen(name);
    // The limit counts bytes, not characters: 64 pass, 65 fail, and a UTF-8 letter may use
    // several.
    return n <= 64 && !memchr(name, '/', n);
}
