// The cover flow of the shelf pages: a strip of seven pictures around the
// item in the middle, which is drawn large while its neighbours shrink away
// to both sides; and the slider band below it that jumps along long strips.
//
// The strip glides by time, not by frames: its step is the distance moved
// in one frame at 25 frames a second, and each carouselStep moves it by the
// share of that step the elapsed time makes, so a slow or fast frame rate
// shows the same glide.
//
// A carousel has no lock: its page keeps it on the thread that renders, and
// other threads ask the page for moves. The callbacks run inside
// carouselStep, carouselSetPosition and carouselDraw on that thread.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

constexpr int kCarouselPlaces = 7;  // positions -3 .. +3 around the centre
constexpr int kCarouselCentre = 3;
constexpr double kCarouselSigma = 0.55;
constexpr double kCarouselSpacing = 0.34;
constexpr double kCarouselSpeed = 0.017;         // the resting step: one item in 20 frames
constexpr double kCarouselFrameMs = 40.0;        // the frame a step is measured in
constexpr double kCarouselMaxElapsedMs = 250.0;  // a longer stall counts as this

struct CarouselItem {
    Frame* image;      // owned through the release callback; null when empty
    double lastScale;  // scale of the last draw
    double scale;
    int32_t x, y, w, h;  // where it was drawn last (w 0: not drawn)
    int32_t index;       // item of the page, -1 none
};

/** A new image for item `index`, or null when there is none. With
 *  `realOnly` the page is asked again for an item shown with its
 *  placeholder and returns null unless it has a real picture now. */
using CarouselImageFn = Frame* (*)(void* user, int index, bool realOnly);
/** Releases an image the image callback returned. */
using CarouselReleaseFn = void (*)(void* user, Frame* image);
/** Called before an item is drawn at its place; false leaves it out. */
using CarouselDrawHookFn = bool (*)(void* user, Frame* frame, const CarouselItem* item);

struct Carousel {
    CarouselItem places[kCarouselPlaces];
    int32_t order[kCarouselPlaces];  // place numbers by scale, smallest first
    int32_t count;                   // items of the page
    int32_t current;                 // the item in the centre
    int32_t target;                  // where a glide is heading
    int32_t anchor;                  // item of place 0
    int32_t direction;               // 0 idle, 1 towards higher items, 2 lower
    double offset;                   // fractional shift, within one spacing
    double sigma, spacing;
    double step;   // offset moved per frame of kCarouselFrameMs
    bool changed;  // scales and order to be recomputed
    bool timed;    // lastStepMs holds the time of an earlier step
    double lastStepMs;
    CarouselImageFn image;
    CarouselReleaseFn release;
    CarouselDrawHookFn drawHook;
    void* user;
};

/** Sets up an empty strip (every place -1, draw order 0..6, offset 0, the
 *  resting step) with the page's callbacks; any may be null. */
void carouselInit(Carousel* c, CarouselImageFn image, CarouselReleaseFn release,
                  CarouselDrawHookFn drawHook, void* user);
/** Releases every place's image. */
void carouselClear(Carousel* c);
/** The step for a speed s: s plus the remainder of spacing / s, so that
 *  0.017 gives 0.017 and 0.051 gives 0.085. */
void carouselSetSpeed(Carousel* c, double speed);
/** Releases every image, then centres the strip on item a with the given
 *  offset and loads items a - 3 .. a + 3 (those outside 0..count-1 stay
 *  empty); the strip then heads for `target` (idle when it is a). */
void carouselSetPosition(Carousel* c, int a, int target, double offset);
/** Moves the strip for the time passed since the previous step (one frame
 *  for the first); places shift and load as items pass the centre, and the
 *  strip comes to rest exactly on its target. Returns the current item. */
int carouselStep(Carousel* c, double nowMs);
/** Heads for item t at a speed that grows with the way: |current - t| x
 *  0.017, at least 0.017 and at most the spacing (one item a frame). */
void carouselGlideTo(Carousel* c, int t);
/** Heads for item t at |current - t| x 0.017 without limits (a tap on a
 *  side picture: every tap glides for the same time). */
void carouselTapGlide(Carousel* c, int t);
/** Recomputes each place's scale exp(-x^2 / (4 sigma^2)) at x = (k - 3) x
 *  spacing + offset and sorts the draw order by it, when anything changed. */
void carouselScales(Carousel* c);
/** Draws the items back to front, each scaled and faded by its scale. */
void carouselDraw(Carousel* c, Frame* frame);
/** The place whose last drawn picture holds (x, y), front to back; -1. */
int carouselHitTest(const Carousel* c, int x, int y);
/** The number of items; a smaller count empties the places past it. */
void carouselSetCount(Carousel* c, int count);
/** Whether the strip rests (no glide, no offset). */
bool carouselResting(const Carousel* c);

// ---------------------------------------------------------------------------
// The slider band: its place in fractions of the frame and its range.

struct ShelfSlider {
    double x, w, y, h;  // 0.675, 0.3, 0.925, 0.065 of the frame
    int32_t max;        // the item count - 1
    bool visible;       // shown from 4 items on
};

void shelfSliderInit(ShelfSlider* s);
/** Sets the range for a count of items and shows the band from 4 on. */
void shelfSliderSetCount(ShelfSlider* s, int count);
/** Whether (px, py) lies in the band of a frame of w x h. */
bool shelfSliderContains(const ShelfSlider* s, int w, int h, int px, int py);
/** The item a point at column px of a w-wide frame stands for, 0..max. */
int shelfSliderValueAt(const ShelfSlider* s, int w, int px);
/** The left edge of the knob (tipW wide) for item `value`. */
int shelfSliderTipX(const ShelfSlider* s, int w, int value, int tipW);
