/*
 * Creates and frees the program's AppState, keeps its millisecond clock and activity mark, and
 * gives the UI toolkit its access to the state. appStateNew takes the clock's start and calls
 * appStateSetUiHost, which fills the host record with the small functions defined above it; these
 * get the state back as an untyped context pointer. Actions are due on nowMs while user activity
 * is stamped with platTickMs, so the two times must not be compared.
 */
#include "core/app_state.h"

#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "ui/picture_cache.h"

uint32_t nowMs(const AppState* state) {
    // The division comes before the cut to 32 bits: 1,500,000,000 ns after the start gives 1500,
    // and the count wraps to 0 after about 49.7 days.
    return static_cast<uint32_t>((platMonotonicNs() - state->loop.clockStartNs) / 1000000u);
}

void markActivity(AppState* state) {
    state->timing.lastActivity.store(platTickMs());
    state->timing.activityArmed.store(1);
}

namespace {
// What the UI toolkit asks of the program.
const AppState* stateOf(const void* context) {
    return static_cast<const AppState*>(context);
}
uint32_t hostNowMs(const void* context) {
    return nowMs(stateOf(context));
}
float hostFrameTime(const void* context) {
    return stateOf(context)->loop.lastFrameTime;
}
bool hostRunning(const void* context) {
    return stateOf(context)->loop.running.load() != 0;
}
// Arms the slot once, the way scheduleAction does: count exactly 1.
void hostArmHighlightEnd(void* context, uint32_t dueMs) {
    ActionSlot& slot = static_cast<AppState*>(context)->actions[kActionHighlightEnd];
    // Due time first: runDueActions reads the count before the time, so a slot it finds newly
    // armed already carries this time.
    slot.dueTime.store(dueMs);
    slot.pendingCount.store(1);
}
bool hostCursorShown(const void* context) {
    return stateOf(context)->cursor.mode != 0;
}
PixLib* hostDisplay(const void* context) {
    return stateOf(context)->display.handle;
}
}  // namespace

const char* appFilePath(const AppState* state, FileKind kind) {
    if (state != nullptr && state->files != nullptr) return state->files->files[kind].c_str();
    return filePlacesPortableName(kind);
}

void appStateSetUiHost(AppState* state) {
    UiHost& host = state->ui.host;
    host.owner = state;
    host.context = state;
    host.nowMs = hostNowMs;
    host.frameTime = hostFrameTime;
    host.running = hostRunning;
    host.armHighlightEnd = hostArmHighlightEnd;
    host.cursorShown = hostCursorShown;
    host.display = hostDisplay;
}

AppState* appStateNew() {
    // Value-initialisation zero-fills every field, atomics included.
    AppState* state = new (std::nothrow) AppState();
    if (state == nullptr) return nullptr;
    state->loop.clockStartNs = platMonotonicNs();
    state->library.playingPlaylist = -1;
    state->library.displayedPlaylist = -1;
    appStateSetUiHost(state);
    state->historyMutex = mutexCreate();
    if (state->historyMutex == nullptr) {
        delete state;
        return nullptr;
    }
    return state;
}

void appStateFree(AppState* state) {
    if (state == nullptr) return;
    // Pointers never set are still null from the zero fill, which std::free and delete accept.
    std::free(state->ui.skinName);
    pictureCacheFree(state->display.turnPicture);
    delete state->display.shownKey;
    mutexFree(state->historyMutex);
    delete state;
}
