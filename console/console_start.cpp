// Making and freeing the console at start-up and shutdown.
#include "console/console_internal.h"

int consoleStart(AppState* state) {
    Console* console = consoleNew();
    if (console == nullptr) return 0;
    registerCommands(console, state);
    state->console = console;
    state->drawConsole = consoleDraw;
    return 1;
}

void consoleStop(AppState* state) {
    state->drawConsole = nullptr;
    consoleFree(state->console);
    state->console = nullptr;
}
