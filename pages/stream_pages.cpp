/*
 * Turns a page's button table into a placed control list, draws that list and filters presses by
 * interval and gesture. The list is created in the ui state under its page, so a page can look it
 * up again there.
 */
#include "pages/stream_pages.h"
#include "core/page_draw.h"

#include "media/player_session.h"
#include "ui/controls.h"
#include "ui/swatch.h"

ControlList* streamPageControls(AppState* state, PageId page, int size, const StreamButton* buttons,
                                int count, StreamHandlerFn handler, StreamPlaceFn place,
                                const Frame* frame) {
    ControlList* list = createControlList(&state->ui, page, size);
    if (list == nullptr) return nullptr;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    for (int i = 0; i < count; ++i) {
        const StreamButton& b = buttons[i];
        Control* c = controlAt(&state->ui, page, b.id);
        const bool loaded = (loadControlImages(&state->ui, c, b.normal, b.highlight) & 1) != 0;
        // A button whose load result lacks bit 0 stays disabled, whatever the table says.
        setControl(c, b.id, b.enabled && loaded, 0, b.effect, handler);
        if (b.shadow) setHoverShadow(c, shadow, 2, 1, 1);
        // Placed after its images are loaded, because a placer may measure the control.
        place(list, c, b.id, frame->width, frame->height);
    }
    return list;
}

void streamPageDrawControls(AppState* state, Frame* frame, ControlList* list) {
    if (list == nullptr) return;
    drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
}

bool streamPageTakePress(const InputEvent* event, int32_t kind, int minInterval,
                         uint32_t* lastGesture) {
    // Both tests come before the gesture check, so a press rejected here leaves lastGesture
    // untouched.
    if (kind != kEventPress || event->interval < minInterval) return false;
    return gestureFirstPress(event, lastGesture);
}

StreamInfo* streamInfoOf(AppState* state) {
    return &state->player->info;
}
