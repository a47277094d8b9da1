// Page 5, "Config": the playback and display settings as buttons. Each
// multi-valued setting is one button showing its current value; a press
// moves to the next value. The buttons follow the values in AppState (and
// the running sleep timer), so a value set elsewhere (the settings file, a
// console command) shows too.
#pragma once

#include "core/app_state.h"

/** Ids of the page's controls (their slots in its list). */
enum : int32_t {
    kCfgAspectFirst = 0,  // 0..13: aspect index = id
    kCfgAspectLast = 13,
    kCfgVisualFirst = 15,  // 15..23: visualisation index = id - 15
    kCfgVisualLast = 23,
    kCfgSleepFirst = 24,  // 24..28: sleep timer minutes = kSleepChoices[id - 24]
    kCfgSleepLast = 28,
    kCfgSleepOther = 29,  // a sleep timer of another length (the console's sleep)
    kCfgClose = 35,
    kCfgFpsOn = 36,
    kCfgFpsOff = 37,
    kCfgWritePlaylists = 38,
    kCfgSubtitles = 39,
    kCfgSwapOn = 40,
    kCfgSwapOff = 41,
    kCfgSkinReload = 42,
    kCfgRateFirst = 43,  // 43..50: update rate = id * 5 - 210
    kCfgRateLast = 50,
    kCfgControlCount = 51,
};

struct ConfigPageData {
    uint32_t lastGesture;  // gestureId of the last press taken
};

int32_t configPageOpen(AppState* state, Frame* frame, void* data);
int32_t configPageClose(AppState* state, Frame* frame, void* data);
void configPageRender(AppState* state, Frame* frame, void* data);
int32_t configPageInput(InputEvent* event, int32_t kind, void* context);

/** The selectors: each stores the value and shows its one icon. An aspect
 *  id of 14 or more selects 0; a visual id above 23 selects 15; a rate id
 *  above 50 selects 43. A new rate restarts the frame timer while the
 *  program runs. */
void configSelectAspect(AppState* state, int32_t id);
void configSelectVisual(AppState* state, int32_t id);
void configSelectUpdateRate(AppState* state, int32_t id);
void configSetFrameRateDisplay(AppState* state, bool on);
void configSetSwapRedBlue(AppState* state, bool on);

/** The sleep timer choice: arms the running timer (the console's sleep
 *  timer) to pause `minutes` from now, 0 turning it off, and shows its
 *  button. The start-up setting general:sleeptimer stays as it is, as
 *  after the console's sleep. Without a timer it says so. */
void configChooseSleep(AppState* state, int32_t minutes);
/** The sleep choice after `minutes`: the next larger one of kSleepChoices,
 *  after the largest off (0). */
int32_t configNextSleepChoice(int32_t minutes);

/** The visualisation choice: selects it and reopens the running medium in
 *  place (kActionRestartInPlace at once) so that it takes effect. */
void configChooseVisual(AppState* state, int32_t id);

/** Rereads every skin image from disk and the swatch colours, under the
 *  render lock and only while the program runs; every page's running press
 *  effects are dropped first, as they hold copies of the old images. */
void configReloadSkin(AppState* state);

/** Shows the buttons of the values in `state` (open, render). */
void configSyncButtons(AppState* state);
