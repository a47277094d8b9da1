// The library handle and the library's logging helper.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>

#include "pixlane/internal.h"

void pixLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // One fprintf per line so lines of several threads do not interleave.
    fprintf(stderr, "pixlane: %s\n", line);
}

PixLib* lOpen(const char* dataFolder, const char* resourceFolder) {
    PixLib* lib = new (std::nothrow) PixLib;
    if (!lib) return nullptr;
    lib->dataFolder = dataFolder ? dataFolder : "";
    lib->resourceFolder = resourceFolder ? resourceFolder : lib->dataFolder;
    return lib;
}

void lClose(PixLib* lib) {
    if (!lib) return;
    pixCloseAllDevices(lib);
    if (lib->freeTextState && lib->textState) lib->freeTextState(lib->textState);
    delete lib;
}

void lSleep(int ms) {
    if (ms <= 0) return;
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    // Restart after signals so the caller gets the whole pause.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
