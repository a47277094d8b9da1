// Page 16, "Program guide": the programme guide of a multiplex one event at
// a time (time span, duration, programme, name, short description). Up and
// down step through the programmes, left and right through a programme's
// events; a button makes a playlist of the programmes; three more lead to
// the Meta, Subtitle and Codec and ES info pages.
#pragma once

#include <cstddef>

#include "core/app_state.h"

enum : int32_t {
    kGuideUp = 0,
    kGuideDown = 1,
    kGuideLeft = 2,
    kGuideRight = 3,
    kGuidePlaylist = 4,
    kGuideMeta = 5,
    kGuideSubtitles = 6,
    kGuideCodec = 7,
};

struct ProgramGuideData {
    int32_t x1, y1, x2, y2;  // the text box
    int32_t eventIndex;
    int32_t programmeIndex;
    uint32_t lastGesture;
};

constexpr int kGuideMinInterval = 80;

int32_t programGuideOpen(AppState* state, Frame* frame, void* data);
int32_t programGuideClose(AppState* state, Frame* frame, void* data);
void programGuideRender(AppState* state, Frame* frame, void* data);
int32_t programGuideInput(InputEvent* event, int32_t kind, void* context);

struct GuideEvent;
/** The first line of an event's text: start, end and duration. */
void guideEventTimes(const GuideEvent* event, char* text, size_t size);
