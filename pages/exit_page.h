// Page 9, "Exit ctrl": the overlay that asks whether to quit.
#pragma once

#include "core/app_state.h"

struct AreaCache;

struct ExitData {
    int32_t boxX, boxY;    // top-left of the box, recomputed at every render
    uint32_t lastGesture;  // gestureId of the last press taken
    AreaCache* boxCache;   // the softened box and title, kept while the page under them stays
};

enum : int32_t { kExitYes = 0, kExitNo = 1 };
/** The quit action runs this long after "yes". */
constexpr int kExitQuitDelayMs = 100;

int32_t exitPageOpen(AppState* state, Frame* frame, void* data);
int32_t exitPageClose(AppState* state, Frame* frame, void* data);
void exitPageRender(AppState* state, Frame* frame, void* data);
/** What exitPageRender would draw (a PagePictureKeyFn). */
void exitPagePictureKey(AppState* state, const Frame* frame, void* data, PictureKey* key);
int32_t exitPageInput(InputEvent* event, int32_t kind, void* context);
