#include "core/console_state.h"

#include "hook/hook.h"

bool consoleIsOpen(const AppState* state) {
    return state->console.open.load();
}

void consoleOpen(AppState* state) {
    state->console.open.store(true);
    if (kHookGetState() || !kHookInstall(state->threads.messageWindow.load(), state)) return;
    kHookOn();
    // Another program holds the keyboard: the console still takes the keys
    // of the browsers.
    if (!kHookGetState()) kHookUninstall();
}

void consoleClose(AppState* state) {
    state->console.open.store(false);
    if (kHookGetState()) {
        kHookOff();
        kHookUninstall();
    }
}
