#include "core/settings_apply.h"

#include "core/actions.h"
#include "core/app_state.h"

void settingsApply(AppState* state, SettingsFile* file) {
    if (state == nullptr) return;
    if (settingsApplyValues(state, file) && state->loop.running.load() != 0)
        startFrameTimer(state, state->fps);
}
