// The browser's file filter and sort order read from and written as the
// names of playlist/fs_names.h, with the spellings the file also accepts.
#pragma once

#include <cstdint>

#include "playlist/fs_names.h"

/** Filter index of a name, ignoring case ("playlist" too); anything else,
 *  null included, gives 0 (audio). */
int32_t settingsFilterFromName(const char* name);
/** Name written for a filter index; an index outside 0..5 is written "audio". */
const char* settingsFilterName(int32_t filter);

/** Sort index of a name, ignoring case ("none" or "unsorted" 0); anything
 *  else gives 1 (namea). */
int32_t settingsSortFromName(const char* name);
/** Name written for a sort index; one outside 0..10 is written "namea". */
const char* settingsSortName(int32_t sort);
