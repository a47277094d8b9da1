#include <atomic>

#include "hook/hook.h"

// The hooks' installed and delivery states. The window-system backends that
// capture keys and the pointer arrive with the console and cursor mode; until
// then installing reports failure, so the console and cursor mode stay off
// and the program goes on.
namespace {
std::atomic<int> gKeyboardInstalled{0};
std::atomic<int> gKeyboardOn{0};
std::atomic<int> gMouseInstalled{0};
std::atomic<int> gMouseOn{0};
}  // namespace

int kHookInstall(PlatMsgWindow* window, void* state) {
    (void)window;
    (void)state;
    return 0;
}
void kHookOn() {
    if (gKeyboardInstalled.load()) gKeyboardOn.store(1);
}
void kHookOff() {
    gKeyboardOn.store(0);
}
int kHookGetState() {
    return gKeyboardInstalled.load();
}
void kHookUninstall() {
    gKeyboardOn.store(0);
    gKeyboardInstalled.store(0);
}

int mHookInstall(PlatMsgWindow* window, void* state) {
    (void)window;
    (void)state;
    return 0;
}
void mHookSetCB(PlatMsgWindow* window, MouseHookCallback callback) {
    (void)window;
    (void)callback;
}
void mHookOn() {
    if (gMouseInstalled.load()) gMouseOn.store(1);
}
void mHookOff() {
    gMouseOn.store(0);
}
int mHookGetState() {
    return gMouseInstalled.load();
}
void mHookUninstall() {
    gMouseOn.store(0);
    gMouseInstalled.store(0);
}
