#include "pages/clock_page.h"

#include "core/pages.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/skin_images.h"

namespace {
constexpr int kMinInterval = 80;
enum { kFace, kHour, kMinute, kSecond };
const SkinImage kClockImages[4] = {kImgClockFace, kImgClockHour, kImgClockMinute, kImgClockSecond};
}  // namespace

double clockHourAngle(int hours, int minutes) {
    return (minutes * (1.0 / 60) + hours) * 30.0;
}
double clockMinuteAngle(int minutes) {
    return minutes * 6.0;
}
double clockSecondAngle(int seconds) {
    return seconds * 6.0;
}

int32_t clockPageOpen(AppState* state, Frame* frame, void* data) {
    ClockData* clock = static_cast<ClockData*>(data);
    Frame* images[4] = {};
    for (int i = 0; i < 4; ++i)
        images[i] =
            loadSkinImage(&state->ui, skinImage(kClockImages[i]), &state->pageImages.clock[i]);
    Frame* face = images[kFace];
    if (face != nullptr) {
        clock->spare = lNewFrame(state->display.handle, face->width, face->height, face->format);
        clock->faceX = (frame->width - face->width) / 2;
        clock->faceY = (frame->height - face->height) / 2;
    }
    // A hand missing from the skin is left out, but the page opens all the
    // same: the idle switch shows it, and only an open page can be left.
    return 1;
}

int32_t clockPageClose(AppState* state, Frame* frame, void* data) {
    (void)state;
    (void)frame;
    ClockData* clock = static_cast<ClockData*>(data);
    lDeleteFrame(clock->spare);
    clock->spare = nullptr;
    return 1;
}

void clockPageDraw(AppState* state, Frame* frame, ClockData* clock, const std::tm& time) {
    clock->face = findImage(&state->ui, state->pageImages.clock[kFace]);
    clock->hourHand = findImage(&state->ui, state->pageImages.clock[kHour]);
    clock->minuteHand = findImage(&state->ui, state->pageImages.clock[kMinute]);
    clock->secondHand = findImage(&state->ui, state->pageImages.clock[kSecond]);
    if (clock->minuteHand == nullptr) return;

    // Every hand is placed where the minute hand sits centred on the frame,
    // so hands of the minute hand's size all turn about the centre.
    const int cx = frame->width / 2 - clock->minuteHand->width / 2;
    const int cy = frame->height / 2 - clock->minuteHand->height / 2;
    if (clock->face != nullptr) {
        blendImage(clock->face, frame, clock->faceX, clock->faceY, clock->face->width - 1,
                   clock->face->height - 1);
    }
    // While idle the panel refreshes every ten seconds: a second hand would
    // only jump about.
    if (state->timing.activityArmed.load() == 1 && clock->secondHand != nullptr)
        lRotate(clock->secondHand, frame, cx, cy, clockSecondAngle(time.tm_sec));
    if (clock->hourHand != nullptr)
        lRotate(clock->hourHand, frame, cx, cy, clockHourAngle(time.tm_hour, time.tm_min));
    lRotate(clock->minuteHand, frame, cx, cy, clockMinuteAngle(time.tm_min));
}

void clockPageRender(AppState* state, Frame* frame, void* data) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return;
    clockPageDraw(state, frame, static_cast<ClockData*>(data), local);
}

int32_t clockPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    if (kind != kEventPress || event->interval < kMinInterval) return 1;
    ClockData* clock = static_cast<ClockData*>(pageData(state, kPageClock));
    if (clock == nullptr || !gestureFirstPress(event, &clock->lastGesture)) return 1;
    goBack(state);
    return -1;
}
