// Page 2, "Page access": the grid of icons that leads to the other pages.
#pragma once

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
};

int32_t launcherPageOpen(AppState* state, Frame* frame, void* data);
int32_t launcherPageClose(AppState* state, Frame* frame, void* data);
void launcherPageRender(AppState* state, Frame* frame, void* data);
/** What launcherPageRender would draw (a PagePictureKeyFn); places the icons. */
void launcherPagePictureKey(AppState* state, const Frame* frame, void* data, PictureKey* key);
int32_t launcherPageInput(InputEvent* event, int32_t kind, void* context);

/** Top-left of the first icon on a frame of w x h: ((w - 275.5) / 2, h - 232). */
void launcherGridOrigin(int w, int h, int* x0, int* y0);
