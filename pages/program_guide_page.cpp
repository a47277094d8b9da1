/*
 * Draws one guide event in a box centred on the frame's height, with buttons round the edges to
 * step through programmes and events. The arrow buttons only change two indexes in the page's
 * data; the next frame brings these into range against the guide as it is then, and only after
 * that reads an event. Which of the optional buttons are shown is also decided afresh in each
 * frame, from the stream's info and the player. A press that no button takes leaves the page.
 */
#include "pages/program_guide_page.h"

#include <cstdio>
#include <cstdlib>

#include "core/actions.h"
#include "core/pages.h"
#include "media/player_session.h"
#include "pages/meta_page.h"
#include "pages/stream_pages.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
constexpr uint32_t kTextGlow = 0x50400164;
// Used as indexes into the page's swatch colours, so their order has to match the order in which
// those colours are defined.
enum : int { kColourText, kColourOnAir, kColourOther, kColourLines };

// In the order they are made: positions refer to buttons made before.
const StreamButton kButtons[] = {
    {kGuideCodec, "media/escodec.png", nullptr, false, 0},
    {kGuidePlaylist, "media/epg.png", nullptr, false, 0},
    {kGuideMeta, "media/dvbmeta.png", nullptr, true, 0},
    {kGuideSubtitles, "media/dvbsubs.png", nullptr, true, 0},
    {kGuideDown, "epgdown.png", "epgdownhl.png", false, 0},
    {kGuideRight, "epgright.png", "epgrighthl.png", true, 0},
    {kGuideUp, "epgup.png", "epguphl.png", false, 0},
    {kGuideLeft, "epgleft.png", "epglefthl.png", true, 0},
};

// The result can be null; the button handler and the input method both test it before use.
ProgramGuideData* guideData(AppState* state) {
    return static_cast<ProgramGuideData*>(pageData(state, kPageProgramGuide));
}

void placeButton(ControlList* list, Control* c, int32_t id, int W, int H) {
    // The size is read from the control itself, so its picture has to be loaded before it is
    // placed.
    const int w = controlWidth(c);
    const int h = controlHeight(c);
    switch (id) {
        case kGuideCodec:
            moveControl(c, 1, 0);
            break;
        case kGuidePlaylist:
            // Stands 6 pixels to the right of the Codec button, which therefore has to be placed
            // first.
            moveControl(c, controlRight(list, kGuideCodec) + 6, 0);
            break;
        case kGuideMeta:
            moveControl(c, W - w - 1, 0);
            break;
        case kGuideSubtitles:
            // Measured from the Meta button, which has to be in place already. In a frame 640 wide
            // with both buttons 32 wide, Meta goes to x 607 and this one to 569.
            moveControl(c, controlX(&list->controls[kGuideMeta]) - w - 6, 0);
            break;
        case kGuideDown:
            // Centred along the bottom edge: a button 40 wide in a frame of 640 goes to x 300. The
            // absolute value keeps the position from going negative when the button is wider than
            // the frame.
            moveControl(c, static_cast<int>(std::abs(W - w) * 0.5), H - h);
            break;
        case kGuideRight:
            moveControl(c, W - w, static_cast<int>(std::abs(H - h) * 0.5));
            break;
        case kGuideUp:
            moveControl(c, static_cast<int>(std::abs(W - w) * 0.5), 0);
            break;
        // Only kGuideLeft gets here: left edge, centred in height.
        default:
            moveControl(c, 0, static_cast<int>(std::abs(H - h) * 0.5));
            break;
    }
}

void showIfOpen(AppState* state, PageId page) {
    // A page that is not open is left alone, so the button then does nothing.
    if (pageIsOpen(state, page)) showPage(state, page);
}

int guideHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    ProgramGuideData* d = guideData(state);
    if (d == nullptr) return 0;
    switch (id) {
        case kGuideUp:
            // The lower bound is kept here, because 0 does not depend on the guide.
            if (d->programmeIndex > 0) --d->programmeIndex;
            break;
        case kGuideDown:
            // Counts up without a limit, since the handler does not look at the guide;
            // drawEventBox() pulls the index back to the last programme.
            ++d->programmeIndex;
            break;
        case kGuideLeft:
            if (d->eventIndex > 0) --d->eventIndex;
            break;
        case kGuideRight:
            // Also without a limit: past the last event drawEventBox() starts again at the first.
            ++d->eventIndex;
            break;
        case kGuidePlaylist:
            scheduleAction(state, kActionProgramsToPlaylist, 0);
            break;
        case kGuideMeta:
            // The entry is set before the page is shown, so that it does not come up with an entry
            // chosen earlier. The other call, in the Secondary media control page, never passes a
            // negative number.
            if (pageIsOpen(state, kPageMeta)) metaPageSetEntry(state, -1);
            showIfOpen(state, kPageMeta);
            break;
        case kGuideSubtitles:
            showIfOpen(state, kPageSubtitle);
            break;
        case kGuideCodec:
            showIfOpen(state, kPageCodecInfo);
            break;
        default:
            break;
    }
    return 0;
}

void drawEventBox(AppState* state, Frame* frame, ProgramGuideData* d, const GuideState& guide) {
    if (guide.list == nullptr || guide.count <= 0) return;
    // The index is limited before it is used, which also covers a guide that has become shorter
    // since the last frame. With 5 programmes, an index of 5 becomes 4, so Down stops at the last
    // one.
    if (d->programmeIndex > guide.count - 1) d->programmeIndex = guide.count - 1;
    const GuideProgramme& programme = guide.list[d->programmeIndex];
    // Wraps instead of stopping: with 3 events, index 3 becomes 0. The index is kept when the
    // programme changes, unless the new programme has too few events for it.
    if (d->eventIndex >= programme.eventCount) d->eventIndex = 0;
    if (programme.eventCount <= 0 || programme.events == nullptr) return;
    const GuideEvent& event = programme.events[d->eventIndex];
    char times[512], text[4096];
    guideEventTimes(&event, times, sizeof times);
    // A missing name or description becomes an empty string, because a null pointer must not reach
    // %s. The line breaks stay, so the order of the lines does not change.
    std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s", times,
                  programme.name != nullptr ? programme.name : "",
                  event.name != nullptr ? event.name : "",
                  event.shortDescription != nullptr ? event.shortDescription : "");
    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kTextGlow);
    lSetRenderEffect(lib, kPixEffectHalo);
    const int H = frame->height;
    // The first pass only measures the wrapped text. It uses the same font, width and halo as the
    // final print, so that the box fits what is drawn.
    PixTextRect measure{d->x1, d->y1, d->x2, d->y2, d->x1, d->y1, 0, 0, 0, 0, 0, 0};
    lPrintEx(frame, &measure, kPixFontBody, kPixPrintMeasure | kPixPrintWrap, 1, "%s", text);
    const int th = measure.extentBottom - measure.extentTop;
    d->y2 = H - 1;
    // The box is centred by the measured height: with H 480 and a text 100 high, top is 190 and
    // bottom 290, and the fill runs from 187 to 293.
    const int top = (H - th) / 2;
    const int bottom = top + th;
    // Both indexes have to match, as the same event number exists in other programmes too.
    const bool onAir =
        d->programmeIndex == guide.selectedProgramme && d->eventIndex == guide.selectedEvent;
    lDrawRectangleFilled(
        frame, d->x1 + 1, top - 3, d->x2 - 1, bottom + 3,
        swatchColour(&state->ui, kPageProgramGuide, onAir ? kColourOnAir : kColourOther));
    const uint32_t lines = swatchColour(&state->ui, kPageProgramGuide, kColourLines);
    lDrawLine(frame, d->x1, top - 3, d->x2, top - 3, lines);
    lDrawLine(frame, d->x1, bottom + 3, d->x2, bottom + 3, lines);
    shadeRect(frame, d->x1, top - 4, d->x2, bottom + 4, 3);
    lSetForegroundColour(lib, swatchColour(&state->ui, kPageProgramGuide, kColourText));
    PixTextRect print{d->x1, top - 1, d->x2, d->y2, d->x1, top - 1, 0, 0, 0, 0, 0, 0};
    // The text goes through "%s" and not in as the format, so a percent sign in a description is
    // printed as it is.
    lPrintEx(frame, &print, kPixFontBody, kPixPrintWrap, 1, "%s", text);
    // The halo is a setting of the library handle and would otherwise carry over to whatever is
    // drawn next.
    lSetRenderEffect(lib, kPixEffectNone);
}
}  // namespace

void guideEventTimes(const GuideEvent* event, char* text, size_t size) {
    char start[128], end[128], length[128];
    guideTimeText(event->start, "%a %d %b %H:%M", start, sizeof start);
    // The end has no field of its own; it is the start plus the duration, both in seconds. Only
    // the time of day is printed, even when the event ends on the next day.
    guideTimeText(event->start + event->duration, "%H:%M", end, sizeof end);
    // The duration is a span, not a time of day: no time zone applies.
    std::snprintf(length, sizeof length, "%02ih %02im", event->duration / 3600,
                  event->duration / 60 % 60);
    std::snprintf(text, size, "%s  -  %s  (%s)", start, end, length);
}

int32_t programGuideOpen(AppState* state, Frame* frame, void* data) {
    ProgramGuideData* d = static_cast<ProgramGuideData*>(data);
    // In a frame of 640 by 480 the box spans x 10 to 629 and y 50 to 429. drawEventBox() later
    // moves y2 to the last row.
    d->x1 = 10;
    d->y1 = 50;
    d->x2 = frame->width - 11;
    d->y2 = frame->height - 51;
    // The eights are the number of button ids and of rows in kButtons; a new button has to be
    // counted in both.
    return streamPageControls(state, kPageProgramGuide, 8, kButtons, 8, guideHandler, placeButton,
                              frame) != nullptr
               ? 1
               : 0;
}

int32_t programGuideClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageProgramGuide);
    return 1;
}

void programGuideRender(AppState* state, Frame* frame, void* data) {
    ProgramGuideData* d = static_cast<ProgramGuideData*>(data);
    ControlList* list = controlListOf(&state->ui, kPageProgramGuide);
    if (list == nullptr) return;
    const StreamInfo* info = streamInfoOf(state);
    // With a single programme there is nothing to step through or to make a playlist of.
    const bool several = info->guide.count >= 2;
    showListControl(list, kGuideUp, several);
    showListControl(list, kGuideDown, several);
    showListControl(list, kGuidePlaylist, several);
    showListControl(list, kGuideSubtitles, state->player->spuCount > 0);
    showListControl(list, kGuideCodec, info->codec.streamCount >= 1);
    // The box is drawn before the buttons, so they stay visible where a long text reaches them.
    drawEventBox(state, frame, d, info->guide);
    streamPageDrawControls(state, frame, list);
}

int32_t programGuideInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    ProgramGuideData* d = guideData(state);
    // Nothing further happens for an event that is not accepted as a press, so moves and releases
    // can't close the page.
    if (d == nullptr || !streamPageTakePress(event, kind, kGuideMinInterval, &d->lastGesture))
        return 0;
    if (dispatchToControls(controlListOf(&state->ui, kPageProgramGuide), &state->ui, event, kind))
        return 0;
    goBack(state);
    setOverlay(state, kPageNone);
    return 1;
}
