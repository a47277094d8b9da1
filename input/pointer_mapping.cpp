#include "input/pointer_mapping.h"

#include <algorithm>

#include "core/actions.h"
#include "core/cursor_mode.h"
#include "hook/hook.h"
#include "input/input_queue.h"
#include "platform/platform.h"

namespace {

// The desktop pointer is held this far inside the screen's edges, so that a
// withheld move in any direction is still seen.
constexpr int kEdgeMargin = 15;
// The loop is woken for cursor motion at most about 15 times a second.
constexpr float kRedrawMs = 1000.0f / 15.0f;

enum : int32_t { kPressNone = 0, kPressDown = 1, kPressDragging = 2 };

void panelSize(const AppState* state, int* width, int* height) {
    const Frame* frame =
        state->video.displayFrame != nullptr ? state->video.displayFrame : state->display.mainFrame;
    *width = frame != nullptr ? frame->width : 320;
    *height = frame != nullptr ? frame->height : 240;
}

void centreCursor(AppState* state) {
    int width, height;
    panelSize(state, &width, &height);
    state->cursor.x.store(width / 2);
    state->cursor.y.store(height / 2);
}

void push(AppState* state, int32_t kind, int32_t interval, uint8_t penUp) {
    InputEvent ev{};
    ev.x = state->cursor.x.load();
    ev.y = state->cursor.y.load();
    ev.time = static_cast<int32_t>(nowMs(state));
    ev.interval = interval;
    ev.penUp = penUp;
    inputQueuePushLocked(state, ev, kind | kEventFromPointer);
}

// The main loop notes lastFrameTime under renderMutex. Without waiting: a
// frame being drawn right now needs no wake.
void wakeForRedraw(AppState* state) {
    if (state->loop.tickEvent == nullptr || !mutexLock(state->renderMutex, 0)) return;
    const float last = state->loop.lastFrameTime;
    mutexUnlock(state->renderMutex);
    if (static_cast<float>(nowMs(state)) - last > kRedrawMs) eventSet(state->loop.tickEvent);
}

// Holds the desktop pointer at (x, y) pulled inside the margin and makes
// that the anchor; *beyondX, *beyondY say how far outside it lay.
void anchorAt(AppState* state, int x, int y, int* beyondX, int* beyondY) {
    int width = 1024, height = 768;
    hookScreenSize(&width, &height);
    const int ax = std::min(std::max(x, kEdgeMargin), std::max(kEdgeMargin, width - kEdgeMargin));
    const int ay = std::min(std::max(y, kEdgeMargin), std::max(kEdgeMargin, height - kEdgeMargin));
    if (beyondX != nullptr) *beyondX = x - ax;
    if (beyondY != nullptr) *beyondY = y - ay;
    hookPointerSet(ax, ay);
    state->cursor.anchorX = ax;
    state->cursor.anchorY = ay;
    centreCursor(state);
    state->cursor.mode.store(1);
}

void mapMove(AppState* state, int x, int y) {
    int dx, dy;
    if (state->cursor.mode.load() == 1) {
        dx = x - state->cursor.anchorX;
        dy = y - state->cursor.anchorY;
    } else {
        anchorAt(state, x, y, &dx, &dy);
    }
    int width, height;
    panelSize(state, &width, &height);
    state->cursor.x.store(std::min(std::max(state->cursor.x.load() + dx, 0), width - 1));
    state->cursor.y.store(std::min(std::max(state->cursor.y.load() + dy, 0), height - 1));
    if (state->cursor.pressState.load() != kPressNone) {
        push(state, kEventDrag, 10, 1);
        state->cursor.pressState.store(kPressDragging);
    }
    wakeForRedraw(state);
}

void wakeIfIdle(AppState* state) {
    if (state->timing.activityArmed.load() == 0) startFrameTimer(state, state->fps);
    markActivity(state);
}

}  // namespace

int pointerMouseCallback(void* user, int message, int x, int y) {
    AppState* state = static_cast<AppState*>(user);
    if (state == nullptr || !state->loop.running.load()) return 0;
    switch (message) {
        case kMouseMove:
            mapMove(state, x, y);
            break;
        case kMouseLeftDown:
            // A tap at once; holding on and moving turns it into a drag.
            push(state, kEventPress, 1000, 0);
            push(state, kEventRelease, 10, 1);
            state->cursor.pressState.store(kPressDown);
            wakeForRedraw(state);
            break;
        case kMouseLeftUp:
            if (state->cursor.pressState.load() == kPressDragging) push(state, kEventRelease, 5, 1);
            state->cursor.pressState.store(kPressNone);
            break;
        case kMouseRightDown:
            anchorAt(state, x, y, nullptr, nullptr);
            break;
        case kMouseMiddleDown:
            cursorModeLeave(state);
            mHookUninstall();
            break;
        default:
            break;
    }
    return 1;
}

void cursorModeEnter(AppState* state) {
    int x = 0, y = 0;
    if (hookPointerGet(&x, &y)) {
        state->cursor.savedX = x;
        state->cursor.savedY = y;
    }
    mHookSetCB(state->threads.messageWindow.load(), pointerMouseCallback);
    centreCursor(state);
    state->cursor.mode.store(-1);
    mHookOn();
    if (!mHookGetState()) state->cursor.mode.store(0);  // the pointer was not ours to take
    wakeIfIdle(state);
}

void cursorModeToggle(AppState* state) {
    wakeIfIdle(state);
    if (state->cursor.pressState.load() == kPressDragging) push(state, kEventRelease, 5, 1);
    state->cursor.pressState.store(kPressNone);
    if (mHookGetState()) {
        cursorModeLeave(state);
        mHookUninstall();
    } else if (mHookInstall(state->threads.messageWindow.load(), state)) {
        cursorModeEnter(state);
    }
}
