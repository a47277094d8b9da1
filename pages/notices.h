// Status notices: short timed messages drawn over every page.
#pragma once

#include "core/app_state.h"

/** Posts a status message for the user (printf-style). Any thread. */
void postStatus(AppState* state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
