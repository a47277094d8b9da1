// Page 6, "Subtitle": the subtitle tracks libvlc reports for the playing
// medium, one row each (at most 20), the current one between bullets; a
// touch switches to that track (libvlc's first entry turns them off).
#pragma once

#include "core/app_state.h"

constexpr int kSubtitleRows = 20;
enum : int32_t { kSubtitleClose = 20 };

struct SubtitleData {
    uint32_t lastGesture;
};

int32_t subtitlePageOpen(AppState* state, Frame* frame, void* data);
int32_t subtitlePageClose(AppState* state, Frame* frame, void* data);
void subtitlePageRender(AppState* state, Frame* frame, void* data);
int32_t subtitlePageInput(InputEvent* event, int32_t kind, void* context);
