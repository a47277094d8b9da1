#include "input/console_keys.h"

#include "console/console.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "ui/edit_box.h"

namespace {
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kFirstEditKey = 33, kLastEditKey = 46;

void closeConsole() {
    kHookOff();
    kHookUninstall();
}

// The line changed: draw it now rather than on the next frame tick.
void redraw(AppState* state) {
    if (state->tickEvent != nullptr) eventSet(state->tickEvent);
}
}  // namespace

void consoleKeyDown(AppState* state, PlatMsgWindow* window, int32_t key) {
    if (key == kKeyEscape) {
        closeConsole();
    } else if (key >= kFirstEditKey && key <= kLastEditKey && state->console != nullptr) {
        editKey(&state->console->edit, window, key + kEditNavigationKey);
    }
    redraw(state);
}

void consoleCharacter(AppState* state, PlatMsgWindow* window, int32_t character) {
    // Tetris takes the typed characters for itself while it is the page.
    if (currentPage(state) == kPageTetris || state->console == nullptr) return;
    Console* console = state->console;
    const int result = editKey(&console->edit, window, character);
    if (result == kEditEscape) {
        closeConsole();
    } else if (result == kEditSubmit) {
        const std::u16string line = editSubmit(&console->edit);
        if (!line.empty()) {
            closeConsole();
            const int stay =
                submitConsoleLine(console, line.data(), static_cast<int>(line.size()), state);
            if (stay && kHookInstall(window, state)) kHookOn();
        }
    }
    redraw(state);
}
