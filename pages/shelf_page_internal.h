// Inside the two shelf pages: the steps both take, in shelf_common.cpp.
#pragma once

#include "pages/shelf_page.h"

struct ControlList;
struct Playlist;

namespace shelf {

constexpr double kArtScale = 0.5275;  // a 248-pixel artwork becomes about 131
constexpr int kMinHandlerInterval = 100;
constexpr int kMinPressInterval = 80;
constexpr uint32_t kPlayingFrame = 0x508DC5;
constexpr uint32_t kDisplayedFrame = 0x00FF1E;
constexpr uint32_t kPlainFrame = 0xFFFFFF;

/** What a page does with a tap on its middle picture (input thread). */
using OpenFn = void (*)(AppState* state, int index);

/** Sets up the block: requests cleared, a jump to item 0 pending, the
 *  carousel with the page's callbacks, the slider, the lock and the
 *  placeholder and shadow images. False when the lock cannot be made. */
bool open(AppState* state, ShelfPageData* shelf, PageId page, CarouselImageFn image);
/** Releases the carousel's images and the lock. */
void close(ShelfPageData* shelf);

/** Applies the requests of other threads for a strip of `count` items: a
 *  pending jump (centred at rest, resting speed, slider range), a glide, a
 *  speed reset. */
void applyRequests(ShelfPageData* shelf, int count);
/** Scales, draws the strip and records where its pictures went. */
void drawStrip(ShelfPageData* shelf, Frame* frame);
/** Steps the glide by the frame's time; stores and returns the current. */
int stepStrip(ShelfPageData* shelf);
/** The two lines under the middle picture: `name` at H - 44, `detail`
 *  one line below, white on a translucent black backdrop. */
void drawTexts(AppState* state, Frame* frame, const char* name, const char* detail);
/** The slider band: the knob follows the current item, a bubble shows the
 *  item under the hooked cursor, and a grab this frame jumps there. */
void updateSlider(ShelfPageData* shelf, Frame* frame, ControlList* list, int band, int tip);
/** Draws the page's controls, with the hover shadow under the hooked cursor. */
void drawControlList(AppState* state, ControlList* list, Frame* frame);

/** The taken events of a gesture: a press on a picture glides to it or,
 *  on the middle one, opens it; everything else goes to the controls. */
int32_t input(ShelfPageData* shelf, InputEvent* event, int32_t kind, OpenFn openMiddle);

/** The draw hook's decoration: the artwork shadow one pixel outside the
 *  picture, then its frame in `rgb` (double or single) faded with its scale
 *  times `alphaShare`. */
void decorate(ShelfPageData* shelf, Frame* frame, const CarouselItem* item, uint32_t rgb,
              double alphaShare, bool doubleFrame);

/** A new frame holding `art` scaled by kArtScale; null when it cannot be
 *  made. */
Frame* scaledArt(AppState* state, const Frame* art);
/** A new copy of the placeholder picture, or null without one. */
Frame* placeholderCopy(ShelfPageData* shelf);
/** Deletes an item's image (the carousel's release callback). */
void releaseImage(void* user, Frame* image);

/** Makes a shelf's slider controls (band and knob), repeat only, hidden
 *  until the strip is long enough. */
void addSlider(AppState* state, ControlList* list, PageId page, int band, int tip,
               const Frame* frame);
/** The handler of the slider controls: marks the grab and its column. */
int sliderHandler(InputEvent* event, struct Control* control, int32_t id, int32_t kind,
                  AppState* state);

}  // namespace shelf
