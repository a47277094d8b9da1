#include "input/hotkey_thread.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/actions.h"
#include "core/cursor_mode.h"
#include "core/settings_apply.h"
#include "hook/hook.h"
#include "input/console_keys.h"
#include "input/hand_off.h"
#include "input/hotkeys.h"

namespace {
HandOffTable* transfersOf(AppState* state) {
    if (state->console.handOff == nullptr) state->console.handOff = handOffTableNew();
    return state->console.handOff;
}

bool queueHandedOver(void* user, const std::string& path) {
    AppState* state = static_cast<AppState*>(user);
    return state->console.queuePath != nullptr &&
           state->console.queuePath(state, path.c_str()) >= 0;
}
}  // namespace

intptr_t messageWindowProc(PlatMsgWindow* window, const PlatMessage& msg, void* user) {
    AppState* state = static_cast<AppState*>(user);
    if (state == nullptr) return 0;
    switch (msg.message) {
        case kMsgWake:
            // A second launch wants the first instance awake before it
            // hands its file over.
            markActivity(state);
            startFrameTimer(state, state->fps);
            if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
            return 1;
        case kMsgKeyDown:
            consoleKeyDown(state, window, static_cast<int32_t>(msg.wParam));
            return 0;
        case kMsgChar:
            consoleCharacter(state, window, static_cast<int32_t>(msg.wParam));
            return 0;
        // Each second launch's transfer is its own, and ends with its
        // connection; the answers tell the launch whether its file was taken.
        case kMsgTransferStart:
            return handOffTableStart(transfersOf(state), msg.sender, msg.wParam, msg.lParam);
        case kMsgTransferByte:
            return handOffTableByte(transfersOf(state), msg.sender, msg.wParam, msg.lParam,
                                    queueHandedOver, state);
        case kMsgPeerGone:
            handOffTableDrop(state->console.handOff, msg.sender);
            return 0;
        case kMsgHotkey:
            return hotkeysHandle(state, msg);
        default:
            return 0;
    }
}

void messageWindowRelease(AppState* state) {
    handOffTableFree(state->console.handOff);
    state->console.handOff = nullptr;
}

void hotkeyPostCursorToggle(AppState* state) {
    // The pointer is null until the thread has stored its window and again once inputThreadsStop
    // has taken it; nothing is posted then.
    PlatMsgWindow* window = state->threads.messageWindow.load();
    if (window != nullptr)
        msgWindowPost(window, kMsgHotkey, 0, static_cast<intptr_t>(state->hotkeys.cursorKey) << 16);
}

void hotkeyThreadMain(void* arg) {
    AppState* state = static_cast<AppState*>(arg);
    // The letters must be read before hotkeysRegister uses them.
    if (state->config != nullptr) settingsReadHotkeys(state, state->config);
    threadRaisePriority();
    PlatMsgWindow* window = msgWindowCreate(kMessageWindowName, messageWindowProc, state);
    if (window == nullptr) {
        std::fprintf(stderr,
                     "quorbel: cannot create the message window; a second launch "
                     "cannot reach this one\n");
        // Signalled on failure too, or inputThreadsStart would sit out its whole wait of 3000 ms.
        eventSet(state->threads.hotkeysReady);
        return;
    }
    // Published before the ready signal, because consoleToggle and inputThreadsStop find the
    // window only through this field.
    state->threads.messageWindow.store(window);
    const char* why = "";
    // Without the hooks the loop below still runs, so a second launch can hand its file over.
    if (hookOpen(&why)) {
        hotkeysRegister(state, window);
    } else {
        std::fprintf(stderr, "quorbel: %s: hotkeys, the console keyboard and cursor mode are off\n",
                     why);
    }
    eventSet(state->threads.hotkeysReady);
    PlatMessage msg;
    while (state->loop.running.load()) {
        if (msgWindowGet(window, &msg) == 0) continue;  // quit: re-test running
        msgWindowDispatch(window, msg);
    }
    // Hotkeys and hooks are given up while the hook layer is still open; hookClose comes after
    // them.
    hotkeysUnregister();
    if (mHookGetState()) {
        cursorModeLeave(state);  // the desktop gets its pointer back where it was
        mHookUninstall();
    }
    if (kHookGetState()) kHookUninstall();
    hookClose();
    messageWindowRelease(state);
    // The window outlives this thread: inputThreadsStop destroys it once the
    // thread has ended, so that a message posted from another thread at that
    // moment never reaches a freed window.
}
