// Controls: the touchable elements of a page. A control is a skin image (and
// an optional highlight image) at a position, with an id, a handler, flags and
// optional decorations: a hover shadow under the hooked cursor, a softened
// backdrop, a press animation. A page's controls form one ControlList kept in
// the toolkit record under its PageId.
//
// Threads: pages build their controls in open and draw them in render (main
// thread, under renderMutex); dispatchToControls and the handlers run on the
// input thread without that lock. The fields both sides touch (image,
// position, flags, effectState) are atomic words; controls carry no lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "ui/image_cache.h"
#include "ui/input_event.h"
#include "ui/toolkit.h"

struct AreaCache;
struct Control;
struct PictureKey;

/** Called when a control is pressed: the event (x, y relative to the
 *  control's top-left), the control, its id, the event kind given to the
 *  dispatch and the toolkit host's owner. The result is ignored. */
using ControlHandler = int (*)(InputEvent* event, Control* control, int32_t id, int32_t kind,
                               AppState* state);

// Bits of Control::flags.
enum : uint16_t {
    kControlEnabled = 1 << 0,       // drawn and pressable
    kControlRepeat = 1 << 1,        // also takes drags and releases
    kControlEffectMask = 3 << 2,    // effect kind: 0 none, 1 pulse, 2 scatter
    kControlHoverShadow = 1 << 4,   // shadow under the hooked cursor
    kControlBackdrop = 1 << 5,      // soften the frame under the control first
    kControlInsetMask = 0xFF << 6,  // inset of the softened area
};
constexpr int kControlEffectShift = 2;
constexpr int kControlInsetShift = 6;

enum : int32_t { kEffectNone = 0, kEffectPulse = 1, kEffectScatter = 2 };
enum : uint32_t { kEffectIdle = 0, kEffectRequested = 1, kEffectRunning = 2 };

/** The press animation of effect kind 1: the image shrinks in steps of 0.08
 *  down to 0.84 and grows back to full size. */
struct PulseEffect {
    float base;     // 1.0
    float current;  // scale drawn this frame
    float step;     // 0.08
    Frame* image;   // the control's image when it was pressed
    int32_t phase;  // 1 shrinking, 2 growing
};

struct Control {
    std::atomic<Frame*> image;  // drawn now: normal, or highlight while pressed
    Frame* normal;              // its size is the control's size
    Frame* highlight;           // or null
    std::atomic<int32_t> x, y;  // top-left on the frame
    ControlHandler handler;
    int32_t id;
    std::atomic<uint16_t> flags;
    int32_t shadowRadius;
    int32_t shadowDx, shadowDy;
    uint32_t shadowColour;  // red, green, blue (bits 0-23)
    void* transitionData;   // prepared scatter of effect kind 2
    void* transitionState;  // running scatter of effect kind 2
    PulseEffect* pulse;     // running pulse of effect kind 1
    std::atomic<uint32_t> effectState;
    ImageId normalId, highlightId;
    AreaCache* drawCache;  // the last drawing, replayed while nothing under it changed
};

struct ControlList {
    Control* controls;  // owned, `count` records
    int32_t count;
};

// ---------------------------------------------------------------------------
// Lists

/** Makes a list of `count` zero-filled (disabled, imageless) controls and
 *  stores it in the page's slot, replacing (and freeing) one already there.
 *  Returns the list, or null when count < 1 or memory is short. */
ControlList* createControlList(UiToolkit* ui, PageId page, int count);
/** Releases every control's effect, frees the list and clears the slot. The
 *  images stay in the cache. An empty slot does nothing. */
void destroyControlList(UiToolkit* ui, PageId page);
/** Releases the effect resources of `count` controls, keeping the list. */
void resetControlEffects(Control* controls, int count);

/** The page's list, or null. */
ControlList* controlListOf(UiToolkit* ui, PageId page);
/** The page's control count (0 without a list). */
int controlCount(UiToolkit* ui, PageId page);
/** The control at `index` of the page's list, or null when out of range. */
Control* controlAt(UiToolkit* ui, PageId page, int index);

// ---------------------------------------------------------------------------
// Building

/** Loads the normal image (and the highlight image when its name is not
 *  null) through the image cache in format 7; sets image = normal. Returns
 *  bit 0 when the normal image loaded, bit 1 when the highlight did. Every
 *  failure prints "unable to load image '<name>'" on standard output. */
int loadControlImages(UiToolkit* ui, Control* control, const char* normalFile,
                      const char* highlightFile);
/** Sets id and handler, Enabled and Repeat from bit 0 of their arguments and
 *  the effect kind from its low two bits; other flags stay. Returns 1. */
int setControl(Control* control, int32_t id, int enabled, int repeat, int effectKind,
               ControlHandler handler);
/** Gives the control a hover shadow (colour masked to 24 bits). */
void setHoverShadow(Control* control, uint32_t colour, int radius, int dx, int dy);
/** Softens the frame under the control, `inset` pixels in from its edges. */
void setBackdrop(Control* control, int inset);
void moveControl(Control* control, int x, int y);

// ---------------------------------------------------------------------------
// Queries and switches

/** Sets Enabled; returns the control, or null when out of range. */
Control* enableControl(UiToolkit* ui, PageId page, int index);
void disableControl(UiToolkit* ui, PageId page, int index);
/** Enabled of the list's control; false when out of range. */
bool isControlEnabled(const ControlList* list, int index);
void enableListControl(ControlList* list, int index);
void disableListControl(ControlList* list, int index);
/** Enables the control when `on`, else disables it. */
void showListControl(ControlList* list, int index, bool on);

int controlX(const Control* control);
int controlY(const Control* control);
/** Size of the normal image; 0 without one. */
int controlWidth(const Control* control);
int controlHeight(const Control* control);
/** x + width - 1 and y + height - 1 of the list's control (0 when out of
 *  range). */
int controlRight(const ControlList* list, int index);
int controlBottom(const ControlList* list, int index);

/** Effect kind 0..2 of the control. */
int controlEffectKind(const Control* control);

/** True while the hooked cursor is shown on the panel (cursor mode). */
bool controlsCursorShown(const UiToolkit* ui);

// ---------------------------------------------------------------------------
// Drawing and input

/** Draws every enabled control in array order; the control under the
 *  cursor (cursorX, cursorY) gets its hover shadow. Main thread. */
void drawControls(Control* controls, int count, Frame* frame, int cursorX, int cursorY);
/** Draws every enabled control in array order without hover shadows. */
void drawControlsPlain(Control* controls, int count, Frame* frame);
/** Adds to `key` all that drawControls (hover) or drawControlsPlain (not
 *  hover) would draw of the controls from: which are shown, their images,
 *  places, backdrops and shadows. While one of them runs its press effect
 *  the picture changes every frame and the key is marked unknown. */
void controlsPictureKey(const Control* controls, int count, bool hover, int cursorX, int cursorY,
                        PictureKey* key);
/** Blends image columns c0..c1-1 of rows r0..r1-1 onto the frame at
 *  (x + column, y + row), skipping transparent pixels; clipped to both. */
void drawControlPart(const Frame* image, Frame* frame, int x, int y, int c0, int r0, int c1,
                     int r1);

/** Finds the first enabled control whose normal image holds the event point
 *  (all four edges inclusive) and calls its handler with the point made
 *  relative to it. A drag or release (kind bit 0) reaches only a Repeat
 *  control and is not offered further. Returns 1 when a handler was called,
 *  else 0. Input thread. */
int dispatchToControls(ControlList* list, UiToolkit* ui, InputEvent* event, int32_t kind);

/** True when (x, y) lies, edges inclusive, on an enabled control of the list
 *  that takes drags (the main loop's press filter). */
bool controlsTakeDragAt(const ControlList* list, int x, int y);

/** End of the press highlight (armed through the host): gives the highlighted control its
 *  normal image back while `running`. Main thread. */
void controlsHighlightEnd(UiToolkit* ui);

/** How long a pressed control shows its highlight image. */
constexpr int kHighlightMs = 200;
