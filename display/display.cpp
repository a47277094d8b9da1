/*
 * Opens the display library, selects the device that shows the 320 by 240 picture and passes
 * window and soft key events on to the program. displayOpenLibrary has to run first, because the
 * other steps work through the handle it stores; displayStop needs that handle too, so it belongs
 * before displayCloseLibrary. Starting and reconnecting prefer the panel driver and fall back to
 * the virtual window, then attach the callbacks. Devices are looked up by driver name, with id 0
 * meaning none. deviceId names the main device, while a virtual window can also run beside the
 * panel as a mirror.
 */
#include "display/display.h"

#include <cstdio>
#include <cstring>

#include "core/actions.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "input/input_queue.h"
#include "platform/platform.h"
#include "ui/notices.h"

namespace {
const char* const kDataFolder = "qrbskin/data/";
const char* const kPanelDriver = "G19";
const char* const kVirtualDriver = "DDRAW";
PixRegion gRegion;  // shared by every selection, as the drivers expect
}  // namespace

int displayOpenLibrary(AppState* state, const char* dataFolder) {
    if (dataFolder == nullptr || dataFolder[0] == '\0') dataFolder = kDataFolder;
    state->display.handle = lOpen(dataFolder, dataFolder);
    if (state->display.handle == nullptr) return 0;
    state->display.mainFrame = lNewFrame(state->display.handle, 320, 240, kPixFormatArgb);
    if (state->display.mainFrame == nullptr) {
        // Without a main frame the library is of no use, so the handle is closed and cleared again
        // and a failed call leaves nothing open.
        lClose(state->display.handle);
        state->display.handle = nullptr;
        return 0;
    }
    return 1;
}

void displayCloseLibrary(AppState* state) {
    // The frame was created through the handle, so it goes before the library is closed.
    lDeleteFrame(state->display.mainFrame);
    state->display.mainFrame = nullptr;
    if (state->display.handle != nullptr) lClose(state->display.handle);
    state->display.handle = nullptr;
}

static int selectDevice(AppState* state, const char* driver) {
    return lSelectDevice(state->display.handle, driver, "NULL", 320, 240, kPixFormatArgb, 0,
                         &gRegion);
}

int displayOpenPanel(AppState* state) {
    // Reset before each opening because the selections share this one region. Its bounds run from
    // 0 to 239 and 0 to 319, the last row and column of a 240 by 320 area.
    gRegion = PixRegion{{0, 239, 0, 319, 0, 0, 0, 0}};
    int id = selectDevice(state, kPanelDriver);
    if (id == 0) id = selectDevice(state, kVirtualDriver);
    if (id != 0) {
        lSetBackgroundColour(state->display.handle,
                             lGetRGBMask(state->display.mainFrame, kPixMaskBackground));
        lSetForegroundColour(state->display.handle,
                             lGetRGBMask(state->display.mainFrame, kPixMaskForeground));
        lSetPixelWriteMode(state->display.mainFrame, 1);
    }
    return id;
}

static void identifyDevice(AppState* state) {
    // displayOpenPanel does not say which driver it got, so the names are looked up in order of
    // preference. The panel wins when both are open, and the virtual flag is set only when the
    // virtual window is the main device.
    for (const char* name : {kPanelDriver, kVirtualDriver}) {
        int id = lDriverNameToID(state->display.handle, name, 1);
        if (id == 0) continue;
        state->display.deviceId = id;
        if (std::strcmp(name, kVirtualDriver) == 0) state->display.virtualDevice.store(1);
        return;
    }
}

static void registerSoftKeys(AppState* state) {
    int panel = lDriverNameToID(state->display.handle, kPanelDriver, 1);
    if (panel == 0) return;
    intptr_t value = 0;
    if (!lGetDisplayOption(state->display.handle, panel, kPixOptionKeyRecord, &value) || value == 0)
        return;
    // The option value is the address of the driver's callback record. The state is stored there
    // before the callback is installed, so that the first key already finds it.
    reinterpret_cast<PixKeyCallbackRecord*>(value)->user = state;
    lSetDisplayOption(state->display.handle, panel, kPixOptionKeyCallback,
                      reinterpret_cast<intptr_t>(&displaySoftKey));
}

int displayStart(AppState* state) {
    if (displayOpenPanel(state) == 0) {
        state->display.deviceId = selectDevice(state, kVirtualDriver);
        // Neither driver could be opened, so no callbacks are attached and the start fails.
        if (state->display.deviceId == 0) return 0;
        state->display.virtualDevice.store(1);
    } else {
        identifyDevice(state);
    }
    registerSoftKeys(state);
    displayConnectWindow(state);
    return 1;
}

int displayStartHidden(AppState* state) {
    state->display.deviceId = selectDevice(state, "NULL");
    return state->display.deviceId != 0 ? 1 : 0;
}

void displayStop(AppState* state) {
    if (state->display.handle != nullptr && state->display.deviceId != 0)
        lCloseDevice(state->display.handle, state->display.deviceId);
    // A virtual mirror beside the panel goes too.
    int mirror = lDriverNameToID(state->display.handle, kVirtualDriver, 1);
    // Looked up by name, because deviceId records only the main device.
    if (mirror != 0) lCloseDevice(state->display.handle, mirror);
    state->display.deviceId = 0;
}

// --- the virtual window: mouse as touch screen, close button as quit --------

void displayWindowTouch(void* user, int kind, int x, int y) {
    // The pointer is the state that displayConnectWindow registered as callback user; the cast
    // relies on that.
    AppState* state = static_cast<AppState*>(user);
    InputEvent ev{};
    ev.x = x;
    ev.y = y;
    ev.time = static_cast<int32_t>(nowMs(state));
    // The window reports real presses, never bounces: a press counts as a
    // fresh touch, drags and releases as steady movement.
    ev.interval = kind == kEventPress ? 1000 : 10;
    ev.penUp = kind == kEventPress ? 0 : 1;
    inputQueuePushLocked(state, ev, kind);
}

static void onWindowClose(void* user) {
    AppState* state = static_cast<AppState*>(user);
    // Only asks the program to quit; the device itself is closed later by displayStop.
    requestQuit(state, 0);
}

void displayConnectWindow(AppState* state) {
    // Does nothing when no virtual window is open, so callers need not check first. It has to run
    // after each new selection of the virtual driver, as the options belong to the device id.
    int id = lDriverNameToID(state->display.handle, kVirtualDriver, 1);
    if (id == 0) return;
    // The user pointer is set before the two callbacks, which cast it to the state without a null
    // check.
    lSetDisplayOption(state->display.handle, id, kPixOptionCallbackUser,
                      reinterpret_cast<intptr_t>(state));
    lSetDisplayOption(state->display.handle, id, kPixOptionTouchCallback,
                      reinterpret_cast<intptr_t>(&displayWindowTouch));
    lSetDisplayOption(state->display.handle, id, kPixOptionCloseCallback,
                      reinterpret_cast<intptr_t>(&onWindowClose));
}

// --- reconnect and the virtual mirror ----------------------------------------

static void closeDriver(AppState* state, const char* driver) {
    int id = lDriverNameToID(state->display.handle, driver, 1);
    if (id == 0) return;
    // The soft key callback is removed while the device id is still valid, before the panel
    // closes.
    if (std::strcmp(driver, kPanelDriver) == 0)
        lSetDisplayOption(state->display.handle, id, kPixOptionKeyCallback, 0);
    lCloseDevice(state->display.handle, id);
}

void displayReconnect(AppState* state) {
    // Cleared before the devices close, then set again below only if a virtual window is open
    // afterwards.
    state->display.virtualDevice.store(0);
    closeDriver(state, kVirtualDriver);
    closeDriver(state, kPanelDriver);
    state->display.deviceId = displayOpenPanel(state);
    if (state->display.deviceId != 0) {
        postStatus(&state->ui, "display found and connected");
        registerSoftKeys(state);
        // displayOpenPanel may itself have fallen back to the virtual driver, so success alone
        // does not tell which device is in use.
        if (lDriverNameToID(state->display.handle, kVirtualDriver, 1) != 0)
            state->display.virtualDevice.store(1);
    } else {
        postStatus(&state->ui, "display not found, falling back to virtual device");
        state->display.deviceId = selectDevice(state, kVirtualDriver);
        if (state->display.deviceId != 0) state->display.virtualDevice.store(1);
    }
    displayConnectWindow(state);
}

void displayAddVirtual(AppState* state) {
    state->display.virtualDevice.store(0);
    // An existing window is closed first, so repeating the action replaces it and does not add a
    // second one. deviceId is left as it is.
    closeDriver(state, kVirtualDriver);
    if (selectDevice(state, kVirtualDriver) != 0) {
        state->display.virtualDevice.store(1);
        displayConnectWindow(state);
    }
}

void displayRemoveVirtual(AppState* state) {
    state->display.virtualDevice.store(0);
    closeDriver(state, kVirtualDriver);
}

void displayInstallActions(AppState* state) {
    // Enters the handlers in the action table under their action ids, which is how a scheduled
    // action reaches them.
    state->actions[kActionReconnectDisplay].handler = displayReconnect;
    state->actions[kActionAddVirtualDevice].handler = displayAddVirtual;
    state->actions[kActionRemoveVirtualDevice].handler = displayRemoveVirtual;
}
