#include "pages/codec_info_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/pages.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "pages/meta_page.h"
#include "pages/stream_pages.h"
#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {
constexpr int kAudioNoticeMs = 5000;
constexpr uint32_t kTextGlow = 0x50400164;
constexpr int kArrowGap = 2;   // between an arrow and the box
constexpr int kTextInset = 4;  // between the box's outline and its text
enum : int { kColourOutline, kColourText, kColourBack };

// In the order they are made: positions refer to buttons made before.
const StreamButton kButtons[] = {
    {kCodecNext, "sright.png", "srighthl.png", true, 0},
    {kCodecPrevious, "sleft.png", "slefthl.png", true, 0},
    {kCodecMeta, "media/metasm.png", nullptr, true, 0},
    {kCodecSubtitles, "media/essubs.png", nullptr, true, 0},
    {kCodecAudio, "media/atrack.png", nullptr, false, kEffectPulse},
};

CodecInfoData* codecData(AppState* state) {
    return static_cast<CodecInfoData*>(pageData(state, kPageCodecInfo));
}

// The side arrows are centred vertically: in a frame 272 high, an arrow 32 high starts at 120. The
// subtitle button stands 6 pixels left of the meta button and reads that button's position, so
// kButtons must list the meta button earlier.
void placeButton(ControlList* list, Control* c, int32_t id, int W, int H) {
    const int w = controlWidth(c);
    const int h = controlHeight(c);
    switch (id) {
        case kCodecNext:
            moveControl(c, W - w - 1, static_cast<int>(std::abs(H - h) * 0.5));
            break;
        case kCodecPrevious:
            moveControl(c, 0, static_cast<int>(std::abs(H - h) * 0.5));
            break;
        case kCodecMeta:
            moveControl(c, W - w - 1, 0);
            break;
        case kCodecSubtitles:
            moveControl(c, controlX(&list->controls[kCodecMeta]) - w - 6, 0);
            break;
        default:
            moveControl(c, 1, 0);
            break;
    }
}

// The next audio track, wrapping; libvlc's negative and zero ids are not
// real tracks and are passed over silently.
void nextAudioTrack(AppState* state, CodecInfoData* data) {
    StreamInfo* info = streamInfoOf(state);
    // Without the lock nothing is done. Once it is held, every path below has to reach the unlock
    // at the end, so add no early return in between.
    if (!mutexLock(info->lock)) return;
    const AudioTrackList* audio = info->codec.audio;
    if (audio != nullptr && audio->count > 0) {
        int position = info->codec.audioPosition.load() + 1;
        if (position >= audio->count) position = 0;
        // Stored even when the entry has no usable id, so the next press moves on from it instead
        // of landing on it again. With ids -1, 1 and 2, a press at position 2 wraps to 0 and
        // switches nothing, and the one after that selects id 1.
        info->codec.audioPosition.store(position);
        const AudioTrack& track = audio->tracks[position];
        if (track.id > 0) {
            // The track still changes when the page data is gone; just the notice is left out.
            if (data != nullptr)
                noticePost(data->notices, track.name != nullptr ? track.name : "",
                           static_cast<uint64_t>(nowMs(state)) + kAudioNoticeMs);
            vlcAudioSetTrack(state->player, track.id);
        }
    }
    mutexUnlock(info->lock);
}

int codecHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    CodecInfoData* data = codecData(state);
    const int count = streamInfoOf(state)->codec.streamCount;
    switch (id) {
        case kCodecPrevious:
            if (data == nullptr) break;
            // An index left over from a longer list starts again at the first stream. Otherwise it
            // wraps: with three streams, stream 0 is followed by 2, then 1.
            if (data->shownStream >= count)
                data->shownStream = 0;
            else
                data->shownStream = data->shownStream - 1 < 0 ? count - 1 : data->shownStream - 1;
            break;
        case kCodecNext:
            if (data == nullptr) break;
            // With no streams at all this gives 0, so the index stays usable once streams arrive.
            data->shownStream = data->shownStream + 1 >= count ? 0 : data->shownStream + 1;
            break;
        case kCodecMeta:
            if (pageIsOpen(state, kPageMeta)) {
                // The entry is reset before the page is shown, so its first drawing already uses
                // it.
                metaPageSetEntry(state, -1);
                showPage(state, kPageMeta);
            }
            break;
        case kCodecAudio:
            nextAudioTrack(state, data);
            break;
        case kCodecSubtitles:
            if (pageIsOpen(state, kPageSubtitle)) showPage(state, kPageSubtitle);
            break;
        default:
            break;
    }
    return 0;
}
}  // namespace

// Writes a heading and then one "name: value" line per item. A stream without a name is numbered
// from one, so row 0 becomes "[Stream 1]". Items lacking a name or a value are skipped and do not
// count towards the limit.
void codecInfoText(const StreamCategory* category, int row, char* text, size_t size) {
    int used = 0;
    if (category->name != nullptr)
        used = std::snprintf(text, size, "[%s]", category->name);
    else
        used = std::snprintf(text, size, "[Stream %i]", row + 1);
    int listed = 0;
    for (int i = 0; i < category->itemCount && listed < kCodecMaxItems; ++i) {
        const StreamItem& item = category->items[i];
        if (item.name == nullptr || item.value == nullptr) continue;
        ++listed;
        // snprintf returns the length it wanted, which can exceed the buffer, so this test must
        // come before the offset and the remaining size are computed. The text limit is checked
        // just before an item: one starting at 511 is still written in full if the buffer has
        // room.
        if (used < 0 || static_cast<size_t>(used) >= size || used >= kCodecTextLimit) break;
        used += std::snprintf(text + used, size - static_cast<size_t>(used), "\n%s: %s", item.name,
                              item.value);
    }
}

int32_t codecInfoPageOpen(AppState* state, Frame* frame, void* data) {
    CodecInfoData* d = static_cast<CodecInfoData*>(data);
    d->notices = noticeListNew(6, 1);
    d->shownStream = 0;
    return streamPageControls(state, kPageCodecInfo, 5, kButtons, 5, codecHandler, placeButton,
                              frame) != nullptr
               ? 1
               : 0;
}

int32_t codecInfoPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    CodecInfoData* d = static_cast<CodecInfoData*>(data);
    noticeListFree(d->notices);
    d->notices = nullptr;
    destroyControlList(&state->ui, kPageCodecInfo);
    return 1;
}

void codecInfoPageRender(AppState* state, Frame* frame, void* data) {
    CodecInfoData* d = static_cast<CodecInfoData*>(data);
    ControlList* list = controlListOf(&state->ui, kPageCodecInfo);
    const CodecState& codec = streamInfoOf(state)->codec;
    const int count = codec.streamCount;
    if (count <= 0 || codec.streams == nullptr || list == nullptr) return;
    int row = d->shownStream < count ? d->shownStream : 0;
    if (row < 0) row = count - 1;
    const StreamCategory& category = codec.streams[row];
    if (category.itemCount <= 0) return;

    PixLib* lib = state->display.handle;
    const int W = frame->width;
    const int H = frame->height;
    lSetForegroundColour(lib, swatchColour(&state->ui, kPageCodecInfo, kColourText));
    lSetBackgroundColour(lib, swatchColour(&state->ui, kPageCodecInfo, kColourBack));
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kTextGlow);
    lSetRenderEffect(lib, kPixEffectHalo);
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    char text[4096];
    codecInfoText(&category, row, text, sizeof text);

    // The box lies between the two arrows with a gap to each, the text a few
    // pixels inside its outline.
    const int arrow = std::max(controlWidth(&list->controls[kCodecPrevious]),
                               controlWidth(&list->controls[kCodecNext]));
    const int left = arrow + kArrowGap;           // the outline's left column
    const int right = W - 2 - arrow - kArrowGap;  // and its right one
    PixTextRect box{
        left + kTextInset, 0, right - kTextInset, H - 1, left + kTextInset, 0, 0, 0, 0, 0, 0, 0};
    lPrintEx(frame, &box, kPixFontBody, kPixPrintMeasure | kPixPrintWrap, 1, "%s", text);
    int th = box.extentBottom - box.extentTop + 1;
    if (th > H - 3) th = H - 3;
    const int top = (H - th) / 2;
    const int ls = lGetFontLineSpacing(lib, kPixFontBody);
    const uint32_t outline = swatchColour(&state->ui, kPageCodecInfo, kColourOutline);
    lDrawLine(frame, left + 1, top + 1, right - 1, top + 1, outline);
    lDrawLine(frame, left + 1, top + ls + th, right - 1, top + ls + th, outline);
    lDrawLine(frame, left, top + 2, left, top + ls + th - 1, outline);
    lDrawLine(frame, right, top + 2, right, top + ls + th - 1, outline);
    shadeRect(frame, left - 1, top, right + 1, top + ls + th + 1, 4);
    PixTextRect print{left + kTextInset,
                      top,
                      right - kTextInset,
                      H - 1,
                      left + kTextInset,
                      top,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0};
    lPrintEx(frame, &print, kPixFontBody, kPixPrintWrap, 1, "%s", text);
    if (top >= 0) {
        const bool several = count >= 2;
        showListControl(list, kCodecPrevious, several);
        showListControl(list, kCodecNext, several);
        if (several) {
            // Centred above the box, clear of the buttons in the corners.
            int tw = 0, tl = 0;
            lGetTextMetrics(lib, kPixFontBody, 0, &tw, &tl, "[%i of %i]", row + 1, count);
            lPrintf(frame, (W - tw) / 2, top < 20 ? 0 : top - 20, kPixFontBody, 0, "[%i of %i]",
                    row + 1, count);
        }
    }
    lSetRenderEffect(lib, kPixEffectNone);
    noticeDraw(&state->ui, frame, d->notices, 2, 2);
    const AudioTrackList* audio = codec.audio;
    showListControl(list, kCodecAudio, audio != nullptr && audio->count > 1);
    showListControl(list, kCodecSubtitles, state->player->spuCount > 0);
    streamPageDrawControls(state, frame, list);
}

int32_t codecInfoPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    CodecInfoData* d = codecData(state);
    if (d == nullptr || !streamPageTakePress(event, kind, kCodecMinInterval, &d->lastGesture))
        return 0;
    if (dispatchToControls(controlListOf(&state->ui, kPageCodecInfo), &state->ui, event, kind))
        return 0;
    // Reached when no button took the press: a touch anywhere else leaves the page and clears the
    // overlay.
    goBack(state);
    setOverlay(state, kPageNone);
    return 1;
}
