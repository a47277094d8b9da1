// Where each setting of the key table lives in the program's state: one
// accessor per SettingId, so reading, applying the defaults and storing are
// loops over the table.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings_keys.h"

struct AppState;

struct SettingSlot {
    SettingId id;
    int32_t* (*integer)(AppState* state);   // kInt, kPlainInt and kAspect keys
    double* (*real)(AppState* state);       // kReal keys
    char* (*letter)(AppState* state);       // kLetter keys
    std::string* (*text)(AppState* state);  // kText keys of home kProgram
};

/** The slot of a key of home kProgram or kHotkeys; all-null for the others. */
const SettingSlot& settingSlot(SettingId id);
