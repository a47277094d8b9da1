// Page 17, "Codec and ES info": libvlc's description of the playing medium
// one elementary stream at a time (codec, picture size, rate, language, ...),
// arrows to page through the streams, a button that switches the audio track
// (with a notice of its name) and buttons to the Meta and Subtitle pages.
#pragma once

#include <cstddef>

#include "core/app_state.h"

struct NoticeList;

enum : int32_t {
    kCodecPrevious = 0,
    kCodecNext = 1,
    kCodecMeta = 2,
    kCodecAudio = 3,
    kCodecSubtitles = 4,
};

struct CodecInfoData {
    NoticeList* notices;  // the audio track names (6 lines)
    int32_t shownStream;
    uint32_t lastGesture;
};

constexpr int kCodecMinInterval = 100;
/** At most this many items of a stream are listed... */
constexpr int kCodecMaxItems = 12;
/** ...and none once the text has reached this length. */
constexpr int kCodecTextLimit = 512;

int32_t codecInfoPageOpen(AppState* state, Frame* frame, void* data);
int32_t codecInfoPageClose(AppState* state, Frame* frame, void* data);
void codecInfoPageRender(AppState* state, Frame* frame, void* data);
int32_t codecInfoPageInput(InputEvent* event, int32_t kind, void* context);

struct StreamCategory;
/** The text the page shows for one stream (bounded by size). */
void codecInfoText(const StreamCategory* category, int row, char* text, size_t size);
