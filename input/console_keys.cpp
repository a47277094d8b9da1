#include "input/console_keys.h"

#include "core/console_state.h"
#include "core/pages.h"
#include "pages/tetris_page.h"
#include "ui/edit_box.h"

namespace {
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kFirstEditKey = 33, kLastEditKey = 46;

// The line changed: draw it now rather than on the next frame tick.
void redraw(AppState* state) {
    if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
}
}  // namespace

void consoleKeyDown(AppState* state, PlatMsgWindow* window, int32_t key) {
    (void)window;  // navigation keys never read the clipboard
    if (key == kKeyEscape) {
        consoleClose(state);
    } else if (key >= kFirstEditKey && key <= kLastEditKey && state->console.edit != nullptr) {
        editNavigate(state->console.edit, key);
    }
    redraw(state);
}

void consoleCharacter(AppState* state, PlatMsgWindow* window, int32_t character) {
    // Tetris takes the typed characters for itself while it is the page.
    if (currentPage(state) == kPageTetris) {
        tetrisPageCharacter(state, character);
        redraw(state);
        return;
    }
    EditBox* edit = state->console.edit;
    if (edit == nullptr) return;
    const int result = editKey(edit, window, character);
    if (result == kEditEscape) {
        consoleClose(state);
    } else if (result == kEditSubmit) {
        const std::u16string line = editSubmit(edit);
        if (!line.empty() && state->console.runLine != nullptr) {
            consoleClose(state);
            const int stay =
                state->console.runLine(state, line.data(), static_cast<int>(line.size()));
            if (stay) consoleOpen(state);
        }
    }
    redraw(state);
}
