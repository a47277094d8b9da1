/*
 * Lets the user change settings by pressing buttons that each picture the current value. The
 * choices of one setting are separate controls stacked at the same place, of which one is shown;
 * pressing it moves on to the next choice, and the last wraps to the first. The handler passes the
 * request to a config function, which stores the value in AppState and swaps the visible button.
 * Each rendering derives the buttons from AppState and the player again, so values changed
 * elsewhere show up too.
 */
#include "pages/config_page.h"

#include "config/settings_keys.h"
#include "core/actions.h"
#include "core/main_loop.h"
#include "core/page_draw.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/player_session.h"
#include "media/sleep_timer.h"
#include "platform/platform.h"
#include "playlist/m3u.h"
#include "ui/controls.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {
// Indexed by the control id itself, unlike the tables below, so the aspect ids have to start at 0.
const char* const kAspectImages[] = {
    "arauto.png", "ar177.png", "ar155.png", "ar143.png", "ar133.png", "ar125.png", "ar122.png",
    "ar15.png",   "ar16.png",  "ar167.png", "ar185.png", "ar220.png", "ar235.png", "ar240.png"};
const char* const kVisualImages[] = {"vdisabled.png",  "vvumeter.png",  "vspectrometer.png",
                                     "vpineapple.png", "vspectrum.png", "vscope.png",
                                     "vgoomq3.png",    "vgoomq2.png",   "vgoomq1.png"};
// One image more than there are sleep choices: the last belongs to kCfgSleepOther, whose id must
// directly follow kCfgSleepLast.
const char* const kSleepImages[] = {"sleepoff.png", "sleep15.png", "sleep30.png",
                                    "sleep60.png",  "sleep90.png", "sleepset.png"};
static_assert(sizeof kSleepChoices / sizeof kSleepChoices[0] == kCfgSleepLast - kCfgSleepFirst + 1,
              "one sleep button per choice");
const char* const kRateImages[] = {"ur5.png",  "ur10.png", "ur15.png", "ur20.png",
                                   "ur25.png", "ur30.png", "ur35.png", "ur40.png"};

// Declared early because buildButton installs it on every control.
int configHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state);

ControlList* configList(AppState* state) {
    return controlListOf(&state->ui, kPageConfig);
}

// Shows exactly one control of first..last (none when `on` is outside).
void showOneOf(ControlList* list, int32_t first, int32_t last, int32_t on) {
    // A missing list is ignored, so the config functions can store a value even while the page has
    // no controls.
    if (list == nullptr) return;
    for (int32_t id = first; id <= last; ++id) showListControl(list, id, id == on);
}

// Inverse of the formula in configSelectUpdateRate: 25 gives 25 / 5 + 42 = 47, and 47 * 5 - 210 is
// 25 again. A rate without a button, such as 27, gives -1, which makes showOneOf hide the whole
// group.
int32_t rateButtonOf(int32_t fps) {
    return fps >= 5 && fps <= 40 && fps % 5 == 0 ? fps / 5 + 42 : -1;
}

SleepTimer* sleepTimerOf(AppState* state) {
    return state->player != nullptr ? state->player->sleepTimer : nullptr;
}

// The button of a timer of `minutes` (0: off): one of the choices, or the
// one for any other length.
int32_t sleepButtonOf(int32_t minutes) {
    for (int32_t i = 0; i <= kCfgSleepLast - kCfgSleepFirst; ++i)
        if (kSleepChoices[i] == minutes) return kCfgSleepFirst + i;
    return kCfgSleepOther;
}

// Receives the pointer that writePlaylists hands over as user data, so both must agree on
// UiToolkit. The text is passed through "%s" because it may contain percent signs.
void postWriteStatus(void* user, const char* text) {
    postStatus(static_cast<UiToolkit*>(user), "%s", text);
}

void writePlaylists(AppState* state) {
    m3uSaveTimestamped(mediaPlaylists(state), mediaTagStore(state), nullptr, postWriteStatus,
                       &state->ui);
}

void buildButton(AppState* state, int32_t id, const char* image, int x, int y, bool enabled,
                 int effect, uint32_t shadow) {
    Control* c = controlAt(&state->ui, kPageConfig, id);
    // Bit 0 of the result decides whether the button may be enabled; a button without its image
    // stays disabled whatever the caller asked for.
    const bool loaded = (loadControlImages(&state->ui, c, image, nullptr) & 1) != 0;
    setControl(c, id, enabled && loaded, 0, effect, configHandler);
    if (id != kCfgSkinReload) setHoverShadow(c, shadow, 2, 0, 0);
    moveControl(c, x, y);
}

int configHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    // The pressed button shows the present value, so id + 1 asks for the next one. Past the last
    // id the select functions fall back to the first, which closes the circle.
    if (id >= kCfgAspectFirst && id <= kCfgAspectLast) {
        configSelectAspect(state, id + 1);
    } else if (id >= kCfgVisualFirst && id <= kCfgVisualLast) {
        configChooseVisual(state, id + 1);
    } else if (id >= kCfgRateFirst && id <= kCfgRateLast) {
        configSelectUpdateRate(state, id + 1);
    } else if (id >= kCfgSleepFirst && id <= kCfgSleepLast) {
        // Sleep buttons step by minutes instead of by id, so a timer of any other length can join
        // the same sequence.
        configChooseSleep(state, configNextSleepChoice(kSleepChoices[id - kCfgSleepFirst]));
    } else if (id == kCfgSleepOther) {
        configChooseSleep(state, configNextSleepChoice(sleepTimerMinutes(sleepTimerOf(state))));
    } else {
        switch (id) {
            case kCfgClose:
                goBack(state);
                setOverlay(state, kPageNone);
                break;
            // The "on" button is visible while the display is on, so pressing it switches off, and
            // the other way round. The swap buttons work the same way.
            case kCfgFpsOn:
                configSetFrameRateDisplay(state, false);
                break;
            case kCfgFpsOff:
                configSetFrameRateDisplay(state, true);
                break;
            case kCfgWritePlaylists:
                writePlaylists(state);
                break;
            case kCfgSubtitles:
                if (pageIsOpen(state, kPageSubtitle)) showPage(state, kPageSubtitle);
                break;
            case kCfgSwapOn:
                configSetSwapRedBlue(state, false);
                break;
            case kCfgSwapOff:
                configSetSwapRedBlue(state, true);
                break;
            case kCfgSkinReload:
                configReloadSkin(state);
                break;
            default:
                break;
        }
    }
    return 0;
}
}  // namespace

void configSyncButtons(AppState* state) {
    ControlList* list = configList(state);
    if (list == nullptr) return;
    // aspectMode is used directly as a control id, while visual counts from zero and needs the
    // first id added.
    showOneOf(list, kCfgAspectFirst, kCfgAspectLast, state->aspectMode);
    showOneOf(list, kCfgVisualFirst, kCfgVisualLast, state->visual + kCfgVisualFirst);
    showOneOf(list, kCfgRateFirst, kCfgRateLast, rateButtonOf(state->fps));
    // The pair is handled as a range, so kCfgFpsOn must be the lower id, with kCfgFpsOff right
    // after it. The same goes for the swap pair.
    showOneOf(list, kCfgFpsOn, kCfgFpsOff, state->showFps != 0 ? kCfgFpsOn : kCfgFpsOff);
    state->swapRedBlue = state->swapRedBlue != 0 ? 1 : 0;
    showOneOf(list, kCfgSwapOn, kCfgSwapOff, state->swapRedBlue != 0 ? kCfgSwapOn : kCfgSwapOff);
    SleepTimer* timer = sleepTimerOf(state);
    // Without a timer -1 matches no id, so no sleep button is shown and none can be pressed.
    showOneOf(list, kCfgSleepFirst, kCfgSleepOther,
              timer != nullptr ? sleepButtonOf(sleepTimerMinutes(timer)) : -1);
    // The button needs both subtitle tracks to choose from and an open subtitle page to go to.
    showListControl(list, kCfgSubtitles,
                    state->player != nullptr && state->player->spuCount > 0 &&
                        pageIsOpen(state, kPageSubtitle));
}

void configSelectAspect(AppState* state, int32_t id) {
    // Serves both as the wrap after the last choice and as the fallback for an id out of range.
    if (id < kCfgAspectFirst || id > kCfgAspectLast) id = kCfgAspectFirst;
    state->aspectMode = id;
    showOneOf(configList(state), kCfgAspectFirst, kCfgAspectLast, id);
}

// Just records the choice and shows its button. Use configChooseVisual when playback has to take
// it up.
void configSelectVisual(AppState* state, int32_t id) {
    if (id < kCfgVisualFirst || id > kCfgVisualLast) id = kCfgVisualFirst;
    state->visual = id - kCfgVisualFirst;
    showOneOf(configList(state), kCfgVisualFirst, kCfgVisualLast, id);
}

void configChooseVisual(AppState* state, int32_t id) {
    configSelectVisual(state, id);
    scheduleAction(state, kActionRestartInPlace, 0);
    // Set after the action is scheduled, so whoever waits on the event finds the action already
    // there.
    if (state->loop.tickEvent != nullptr) eventSet(state->loop.tickEvent);
}

// Returns the first choice greater than the given minutes, so kSleepChoices must be in ascending
// order. A length between two choices moves up to the larger one; from the largest choice on it
// returns to the first.
int32_t configNextSleepChoice(int32_t minutes) {
    for (const int32_t choice : kSleepChoices)
        if (choice > minutes) return choice;
    return kSleepChoices[0];
}

void configChooseSleep(AppState* state, int32_t minutes) {
    SleepTimer* timer = sleepTimerOf(state);
    if (timer == nullptr) {
        postStatus(&state->ui, "no sleep timer");
        return;
    }
    sleepTimerSet(timer, minutes, sleepTimerNowMs());
    // Shows the new button at once instead of leaving it to the next rendering.
    showOneOf(configList(state), kCfgSleepFirst, kCfgSleepOther, sleepButtonOf(minutes));
}

void configSelectUpdateRate(AppState* state, int32_t id) {
    if (id < kCfgRateFirst || id > kCfgRateLast) id = kCfgRateFirst;
    // Ids and rates are tied by number: id 43 gives 5 and id 50 gives 40. Moving the rate ids
    // means changing this line, rateButtonOf and the start value in configPageOpen together.
    state->fps = id * 5 - 210;
    showOneOf(configList(state), kCfgRateFirst, kCfgRateLast, id);
    // Before the loop runs just the rate is stored; starting the timer is left to later code.
    if (state->loop.running.load() != 0) startFrameTimer(state, state->fps);
}

void configSetFrameRateDisplay(AppState* state, bool on) {
    state->showFps = on ? 1 : 0;
    showOneOf(configList(state), kCfgFpsOn, kCfgFpsOff, on ? kCfgFpsOn : kCfgFpsOff);
}

void configSetSwapRedBlue(AppState* state, bool on) {
    state->swapRedBlue = on ? 1 : 0;
    showOneOf(configList(state), kCfgSwapOn, kCfgSwapOff, on ? kCfgSwapOn : kCfgSwapOff);
}

void configReloadSkin(AppState* state) {
    // Does nothing unless the loop runs and the render lock is obtained. The lock is held until
    // the end so that no page is drawn while its images and colours are being replaced.
    if (state->loop.running.load() == 0 || !lockRender(state)) return;
    for (PageId page = 0; page < kPageCount; ++page) {
        ControlList* list = controlListOf(&state->ui, page);
        // Effects are reset on every page that has controls, before the images they were using are
        // reloaded.
        if (list != nullptr) resetControlEffects(list->controls, list->count);
    }
    reloadAllImages(&state->ui);
    swatchReadColours(&state->ui);
    unlockRender(state);
}

int32_t configPageOpen(AppState* state, Frame* frame, void* data) {
    ConfigPageData* page = static_cast<ConfigPageData*>(data);
    page->lastGesture = 0;
    // The list must exist before the first buildButton, which looks its controls up in it.
    if (createControlList(&state->ui, kPageConfig, kCfgControlCount) == nullptr) return 0;
    const int w = frame->width;
    const int h = frame->height;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    // Choices of a group are built disabled at one shared position; the select calls further down
    // then show one of each. Left-hand groups use fixed positions, the others are measured from
    // the right edge: "cfgclose.png" lands at 410, 212 in a frame of 480 by 272.
    for (int32_t id = kCfgAspectFirst; id <= kCfgAspectLast; ++id)
        buildButton(state, id, kAspectImages[id], 5, 5, false, kEffectNone, shadow);
    for (int32_t id = kCfgVisualFirst; id <= kCfgVisualLast; ++id)
        buildButton(state, id, kVisualImages[id - kCfgVisualFirst], 5, 42, false, kEffectNone,
                    shadow);
    buildButton(state, kCfgClose, "cfgclose.png", w - 70, static_cast<int>(h * 0.78), true,
                kEffectNone, shadow);
    buildButton(state, kCfgFpsOn, "fpson.png", 5, 87, false, kEffectNone, shadow);
    buildButton(state, kCfgFpsOff, "fpsoff.png", 5, 87, false, kEffectNone, shadow);
    buildButton(state, kCfgWritePlaylists, "wplaylist.png", w - 118, static_cast<int>(h * 0.51),
                true, kEffectPulse, shadow);
    buildButton(state, kCfgSubtitles, "subtitles.png", w - 85, static_cast<int>(h * 0.645), true,
                kEffectNone, shadow);
    buildButton(state, kCfgSwapOn, "swaprbon.png", 5, 132, false, kEffectNone, shadow);
    buildButton(state, kCfgSwapOff, "swaprboff.png", 5, 132, false, kEffectNone, shadow);
    buildButton(state, kCfgSkinReload, "title.png", w - 102, static_cast<int>(h * 0.36), true,
                kEffectNone, shadow);
    for (int32_t id = kCfgRateFirst; id <= kCfgRateLast; ++id)
        buildButton(state, id, kRateImages[id - kCfgRateFirst], 5, 174, false, kEffectNone, shadow);
    for (int32_t id = kCfgSleepFirst; id <= kCfgSleepOther; ++id)
        buildButton(state, id, kSleepImages[id - kCfgSleepFirst], w - 145, 5, false, kEffectNone,
                    shadow);
    // Uses configSelectVisual, not configChooseVisual, so opening the page does not schedule a
    // restart. Frame rate display keeps its present state, while visual, aspect and colour swap go
    // back to their first values.
    configSelectVisual(state, kCfgVisualFirst);
    configSelectAspect(state, kCfgAspectFirst);
    configSetSwapRedBlue(state, false);
    configSetFrameRateDisplay(state, state->showFps != 0);
    // 25 frames per second until the settings say otherwise; the frame timer
    // starts once the settings are applied.
    showOneOf(configList(state), kCfgRateFirst, kCfgRateLast, 47);
    // Set directly because configSelectUpdateRate would start the frame timer if the loop were
    // already running.
    state->fps = 47 * 5 - 210;
    return 1;
}

int32_t configPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageConfig);
    return 1;
}

void configPageRender(AppState* state, Frame* frame, void* data) {
    (void)data;
    // Must come before drawing, so that the buttons drawn match the current state.
    configSyncButtons(state);
    ControlList* list = configList(state);
    if (list == nullptr) return;
    drawPageControls(state, list->controls, list->count, frame, kHoverWithoutOverlay);
}

int32_t configPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    ConfigPageData* page = static_cast<ConfigPageData*>(pageData(state, kPageConfig));
    if (page == nullptr || kind != kEventPress) return 0;
    // One gesture counts once, so a finger held on a button does not run through all its choices.
    if (!gestureFirstPress(event, &page->lastGesture)) return 0;
    // A press that hits no button has no effect here; the page is left through the close button's
    // handler.
    dispatchToControls(configList(state), &state->ui, event, 0);
    return 0;
}
