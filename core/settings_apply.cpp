#include "core/settings_apply.h"

#include "core/actions.h"
#include "core/app_state.h"

void settingsApply(AppState* state, SettingsFile* file) {
    if (state == nullptr) return;
    const bool fpsChanged = settingsApplyValues(state, file);
    if (state->loop.running.load() == 0) return;
    if (fpsChanged) startFrameTimer(state, state->fps);
    // A chosen visualisation takes effect when the running medium is opened
    // again in place, as the Config page's visualisation button does it.
    if (state->visual != 0) scheduleAction(state, kActionRestartInPlace, 0);
}
