// Page 0, "Video": the page under everything while media plays. Its open
// callback makes the shared locks, events and video frames of playback.
#pragma once

#include "core/app_state.h"

int32_t videoPageOpen(AppState* state, Frame* frame, void* data);
int32_t videoPageClose(AppState* state, Frame* frame, void* data);
void videoPageRender(AppState* state, Frame* frame, void* data);
int32_t videoPageInput(InputEvent* event, int32_t kind, void* context);
