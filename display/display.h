// The display: library handle, the main frame, the panel or virtual device,
// soft keys, reconnecting and the virtual mirror.
#pragma once

#include "core/app_state.h"

/** Opens the display library on `dataFolder` (null or empty:
 *  "qrbskin/data/") and creates the 320 x 240 main frame. Returns 1; 0 when
 *  either fails (nothing stays open). */
int displayOpenLibrary(AppState* state, const char* dataFolder = nullptr);
/** Deletes the main frame and closes the library. */
void displayCloseLibrary(AppState* state);

/** Selects the panel ("G19"), else the virtual window ("DDRAW"); on success
 *  sets the default colours and write mode. Returns the device id or 0. */
int displayOpenPanel(AppState* state);

/** Start-up: opens the panel or the virtual device, identifies it and
 *  registers the soft keys. Returns 1; 0 when no device could be opened. */
int displayStart(AppState* state);
/** Start-up without a panel and a window: a device that shows nothing
 *  becomes the selected one, for a run that is seen through the web panel.
 *  Returns 1, 0 when even that fails. */
int displayStartHidden(AppState* state);
/** Shutdown: closes the selected device. */
void displayStop(AppState* state);

/** Connects touch and close of the virtual window to the program (the input
 *  queue and the quit action). */
void displayConnectWindow(AppState* state);

/** The touch callback of the virtual window and the web panel: queues the
 *  touch (kind 0 press, 1 drag, 3 release, panel coordinates) for the pages. */
void displayWindowTouch(void* user, int kind, int x, int y);

/** The soft-key callback handed to the panel driver. */
int displaySoftKey(int keyCode, PixKeyCallbackRecord* record);

/** Action handlers: reconnect, add and remove the virtual device. */
/** Fills kActionReconnectDisplay, kActionAddVirtualDevice and
 *  kActionRemoveVirtualDevice. */
void displayInstallActions(AppState* state);
void displayReconnect(AppState* state);
void displayAddVirtual(AppState* state);
void displayRemoveVirtual(AppState* state);
