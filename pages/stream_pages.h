// What the stream-information pages (Chapter, Subtitle, Codec and ES info)
// share: their button tables, the press filter and the control drawing.
#pragma once

#include <cstdint>

#include "core/app_state.h"
#include "media/stream_info.h"

struct Control;
struct ControlList;

// One button of a page: its id, images, whether it starts enabled and its
// press effect.
struct StreamButton {
    int32_t id;
    const char* normal;
    const char* highlight;  // or null
    bool enabled;
    int effect;
    bool shadow = true;  // the common hover shadow
};

using StreamPlaceFn = void (*)(ControlList* list, Control* control, int32_t id, int W, int H);
using StreamHandlerFn = int (*)(InputEvent* event, Control* control, int32_t id, int32_t kind,
                                AppState* state);

/** Makes the page's list of `size` controls from the table (in table order),
 *  placing each with `place`. Returns the list, or null. */
ControlList* streamPageControls(AppState* state, PageId page, int size, const StreamButton* buttons,
                                int count, StreamHandlerFn handler, StreamPlaceFn place,
                                const Frame* frame);

/** Draws the page's enabled controls, with the hover shadow when the hooked
 *  cursor is shown. */
void streamPageDrawControls(AppState* state, Frame* frame, ControlList* list);

/** The press rule of these pages: a press with at least `minInterval` whose
 *  gesture is newer than `*lastGesture` (which it then remembers). */
bool streamPageTakePress(const InputEvent* event, int32_t kind, int minInterval,
                         uint32_t* lastGesture);

/** The session's stream information. */
StreamInfo* streamInfoOf(AppState* state);
