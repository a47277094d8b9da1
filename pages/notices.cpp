#include "pages/notices.h"

#include <cstdarg>
#include <cstdio>

// Until the panel draws the notice list, status messages go to standard
// output so that the user still sees them.
void postStatus(AppState* state, const char* format, ...) {
    (void)state;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s\n", text);
    std::fflush(stdout);
}
