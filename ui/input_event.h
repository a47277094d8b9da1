// One touch, click or pointer movement at panel coordinates, as the input
// queue carries it and pages and controls receive it.
#pragma once

#include <cstdint>

enum : int32_t {
    kEventPress = 0,
    kEventDrag = 1,
    kEventRelease = 3,
    kEventFromPointer = 0x1000,  // added by the pointer mapping
};

struct InputEvent {
    int32_t x, y;        // panel coordinates
    int32_t time;        // nowMs when made
    int32_t interval;    // ms since the previous pointer event (below 80: bounce)
    int32_t spare;       // a second reading the touch source may add, 0 without
    uint8_t penUp;       // 0 press, 1 drag or release
    uint32_t gestureId;  // stamped by dispatchInput
};

/** The first sight of a gesture's press: true when its gestureId is newer
 *  than *lastTaken, which then records it. The overlay and the page behind
 *  it may both be offered one press; each takes it once. */
inline bool gestureFirstPress(const InputEvent* event, uint32_t* lastTaken) {
    if (event->gestureId <= *lastTaken) return false;
    *lastTaken = event->gestureId;
    return true;
}

/** A press as gestureFirstPress; a drag or release only while it belongs to
 *  the gesture whose press was taken last. */
inline bool gestureTake(const InputEvent* event, bool press, uint32_t* lastTaken) {
    return press ? gestureFirstPress(event, lastTaken) : event->gestureId == *lastTaken;
}
