// Page 2, "Page access": the grid of icons that leads to the other pages.
#pragma once

#include <atomic>

#include "core/app_state.h"
#include "ui/skin_images.h"

/** One icon of the launcher. Mode 1 switches to the page, 2 shows it as an
 *  overlay, 3 shows the metadata page over the current one. */
struct LauncherRow {
    bool enabled;  // shown unless its page has nothing to show or is not there
    PageId page;   // also the control index
    SkinImage image;
    int mode;
};
extern const LauncherRow kLauncherRows[];
extern const int kLauncherRowCount;

struct LauncherData {
    uint32_t lastGesture;  // gestureId of the last press taken
    // The icon the soft keys point at (its page), kPageVideo for none: a
    // panel with only its keys moves it and opens its page.
    std::atomic<int32_t> focus;
};

int32_t launcherPageOpen(AppState* state, Frame* frame, void* data);
int32_t launcherPageClose(AppState* state, Frame* frame, void* data);
void launcherPageRender(AppState* state, Frame* frame, void* data);
/** What launcherPageRender would draw (a PagePictureKeyFn); places the icons. */
void launcherPagePictureKey(AppState* state, const Frame* frame, void* data, PictureKey* key);
int32_t launcherPageInput(InputEvent* event, int32_t kind, void* context);

/** The launcher's soft keys, while it is the current page without an
 *  overlay: 256 and 512 move the focus to the shown icon before or after
 *  (the first press to the first icon), 4096 opens the focused icon's page
 *  as a touch on it would. True when the key was one of them. The caller
 *  holds renderMutex. */
bool launcherPageSoftKey(AppState* state, int keyCode);
/** The page whose icon has the soft-key focus, kPageVideo for none. */
PageId launcherFocus(AppState* state);

/** Top-left of the first icon on a frame of w x h: ((w - 275.5) / 2, h - 232). */
void launcherGridOrigin(int w, int h, int* x0, int* y0);
