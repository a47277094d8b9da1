#include "config/settings_names.h"

#include <strings.h>

int32_t settingsFilterFromName(const char* name) {
    if (name == nullptr) return kFilterAudio;
    if (strcasecmp(name, "playlist") == 0) return kFilterPlaylists;
    for (int32_t i = 0; i < kFilterCount; ++i)
        if (strcasecmp(name, kFsFilterWords[i]) == 0) return i;
    return kFilterAudio;
}

const char* settingsFilterName(int32_t filter) {
    return filter >= 0 && filter < kFilterCount ? kFsFilterWords[filter]
                                                : kFsFilterWords[kFilterAudio];
}

int32_t settingsSortFromName(const char* name) {
    if (name == nullptr) return kSortNameA;
    if (strcasecmp(name, "none") == 0) return kSortNone;
    for (int32_t i = 0; i < kSortCount; ++i)
        if (strcasecmp(name, kFsSortWords[i]) == 0) return i;
    return kSortNameA;
}

const char* settingsSortName(int32_t sort) {
    return sort >= 0 && sort < kSortCount ? kFsSortWords[sort] : kFsSortWords[kSortNameA];
}
