#include "config/settings_names.h"

#include <strings.h>

namespace {
const char* const kFilterNames[kFilterCount] = {"audio", "video", "playlists",
                                                "image", "media", "all"};
const char* const kSortNames[kSortCount] = {"unsorted",  "namea",    "named",    "modifieda",
                                            "modifiedd", "createda", "createdd", "sizea",
                                            "sized",     "typea",    "typed"};
}  // namespace

int32_t settingsFilterFromName(const char* name) {
    if (name == nullptr) return 0;
    if (strcasecmp(name, "playlist") == 0) return 2;
    for (int32_t i = 0; i < kFilterCount; ++i)
        if (strcasecmp(name, kFilterNames[i]) == 0) return i;
    return 0;
}

const char* settingsFilterName(int32_t filter) {
    return filter >= 0 && filter < kFilterCount ? kFilterNames[filter] : kFilterNames[0];
}

int32_t settingsSortFromName(const char* name) {
    if (name == nullptr) return 1;
    if (strcasecmp(name, "none") == 0) return 0;
    for (int32_t i = 0; i < kSortCount; ++i)
        if (strcasecmp(name, kSortNames[i]) == 0) return i;
    return 1;
}

const char* settingsSortName(int32_t sort) {
    return sort >= 0 && sort < kSortCount ? kSortNames[sort] : kSortNames[1];
}
