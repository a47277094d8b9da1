// Making and freeing the console at start-up and shutdown, and the hooks
// through which the core and the message window reach it.
#include "console/console_internal.h"

namespace {
int runLine(AppState* state, const char16_t* line, int length) {
    return submitConsoleLine(state->console.record, line, length, state);
}
int queuePath(AppState* state, const char* path) {
    return consoleQueuePath(state, path);
}
}  // namespace

int consoleStart(AppState* state) {
    Console* console = consoleNew();
    if (console == nullptr) return 0;
    registerCommands(console, state);
    ConsoleHooks& hooks = state->console;
    hooks.record = console;
    hooks.edit = &console->edit;
    hooks.runLine = runLine;
    hooks.queuePath = queuePath;
    hooks.draw = consoleDraw;
    return 1;
}

void consoleStop(AppState* state) {
    ConsoleHooks& hooks = state->console;
    Console* console = hooks.record;
    hooks.draw = nullptr;
    hooks.runLine = nullptr;
    hooks.queuePath = nullptr;
    hooks.edit = nullptr;
    hooks.record = nullptr;
    consoleFree(console);
}
