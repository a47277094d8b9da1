// Aspect modes of the video picture and their names, shared by the frame
// sink, the settings file, the settings page and the console. Kept inline and
// free of any other module so every layer can use it without linking media/.
#pragma once

#include <strings.h>
#include <cstdint>
#include <cstring>

using AspectMode = int32_t;  // 0 auto, 1..13 fixed ratios
enum : AspectMode {
    kAspectAuto = 0,
    kAspect16x9 = 1,
    kAspect14x9 = 2,
    kAspect43x30 = 3,
    kAspect4x3 = 4,
    kAspect5x4 = 5,
    kAspect22x18 = 6,
    kAspect3x2 = 7,
    kAspect16x10 = 8,
    kAspect5x3 = 9,
    kAspect3x7 = 10,  // 1.85 : 1; its name really is "3:7"
    kAspect11x5 = 11,
    kAspect47x20 = 12,
    kAspect12x5 = 13,
};
constexpr int kAspectModeCount = 14;

struct AspectNames {
    const char* written;      // the name the mode is saved and shown as
    const char* accepted[4];  // every name that selects it, unused slots null
};

/** Names of modes 1..13, in the order names are matched; index 0 is "auto". */
inline constexpr AspectNames kAspectNames[kAspectModeCount] = {
    {"auto", {"auto"}},
    {"16:9", {"16:9", "1.77"}},
    {"14:9", {"14:9", "1.55"}},
    {"43:30", {"43:30", "1.43"}},
    {"4:3", {"4:3", "1.33"}},
    {"5:4", {"5:4", "1.25"}},
    {"22:18", {"22:18", "1.22"}},
    {"3:2", {"3:2", "1.5", "1.50"}},
    {"16:10", {"16:10", "1.6", "1.60"}},
    {"5:3", {"5:3", "1.67"}},
    {"3:7", {"3:7", "1.85"}},
    {"11:5", {"11:5", "2.2", "2.20"}},
    {"47:20", {"47:20", "21:9", "2.33", "2.35"}},
    {"12:5", {"12:5", "2.39", "2.4", "2.40"}},
};

/** The mode a name selects: "auto" in any case gives 0; other names must match
 *  exactly; null or an unknown name gives 0 (auto). */
inline AspectMode parseAspectName(const char* text) {
    if (text == nullptr || strcasecmp(text, "auto") == 0) return kAspectAuto;
    for (AspectMode mode = 1; mode < kAspectModeCount; ++mode)
        for (const char* name : kAspectNames[mode].accepted)
            if (name != nullptr && std::strcmp(text, name) == 0) return mode;
    return kAspectAuto;
}

/** The name a mode is written as; "auto" for 0 and for anything outside 1..13.
 *  Never null; the text is static. */
inline const char* aspectModeName(AspectMode mode) {
    if (mode < 1 || mode >= kAspectModeCount) return kAspectNames[kAspectAuto].written;
    return kAspectNames[mode].written;
}
