// pixlane internals shared by the library's own files (not for the program).
//
// PixLib is a plain record. Its fields are grouped by the file that owns
// them; the drawing and text code reads the colour group and keeps its own
// state in the text group.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "pixlane/pixlane.h"

struct PixDevice;  // device.cpp

struct PixLib {
    // --- folders given to lOpen (lib.cpp)
    std::string dataFolder;
    std::string resourceFolder;

    // --- colours and write mode (colour.cpp); read by the drawing code
    uint32_t foreground = 0xFFFFFFFFu;  // opaque white
    uint32_t background = 0xFF000000u;  // opaque black
    int writeMode = 1;                  // 1: plain copy, the only mode there is

    // --- text state (owned by the text code)
    int characterEncoding = 3001;  // 3001 UTF-8, 3002 UTF-16, 3062 narrow
    int renderEffect = 0;          // 0 off, 9, 19
    uint32_t filterColours[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    void* textState = nullptr;                     // fonts, glyph caches, ...
    void (*freeTextState)(void* state) = nullptr;  // called by lClose when set

    // --- devices (device.cpp); `devicesLock` guards the list and the ids
    std::mutex devicesLock;
    std::vector<PixDevice*> devices;
    int nextDeviceId = 1;
};

/** Writes one diagnostic line to stderr, prefixed "pixlane: ". */
void pixLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/** Closes every open device of the library (device.cpp; used by lClose). */
void pixCloseAllDevices(PixLib* lib);

/** Bytes of a w x h 32-bit frame, or 0 when the size is refused
 *  (not positive, over kPixMaxSide on a side). */
enum : int { kPixMaxSide = 16384 };
size_t pixFrameBytes(int w, int h);
