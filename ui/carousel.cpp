/*
 * Moves a seven-place window of pictures along a longer strip of items and draws it with the
 * middle item largest. One number says where the strip stands: current - offset / spacing, in
 * items. A glide sets step, target and direction; carouselStep then advances that number and
 * shifts the places whenever a whole item has gone by, loading a new image at the free end. A
 * frame calls for carouselStep, carouselScales and carouselDraw in that order, since drawing uses
 * the scales and order the second one makes. The rectangles carouselDraw leaves in the places are
 * what carouselHitTest searches.
 */
#include "ui/carousel.h"

#include <algorithm>
#include <cmath>

#include "ui/draw.h"

namespace {

constexpr double kRestEpsilon = 1e-9;

void releasePlace(Carousel* c, CarouselItem* item) {
    if (item->image != nullptr && c->release != nullptr) c->release(c->user, item->image);
    *item = CarouselItem{};
    // A zeroed item would claim to hold item 0, so the empty mark is set by hand.
    item->index = -1;
}

void loadPlace(Carousel* c, int place, int index) {
    CarouselItem* item = &c->places[place];
    releasePlace(c, item);
    if (index < 0 || index >= c->count) return;
    item->index = index;
    item->image = c->image != nullptr ? c->image(c->user, index, false) : nullptr;
    c->changed = true;
}

// One item to the left: the leftmost place goes, the item three past the
// new centre comes in on the right.
void shiftLeft(Carousel* c) {
    releasePlace(c, &c->places[0]);
    for (int k = 0; k + 1 < kCarouselPlaces; ++k) c->places[k] = c->places[k + 1];
    // The copies moved ownership along with the pointers, so the last two places now hold the same
    // image. Blanking the last one without a release keeps loadPlace from giving back an image its
    // neighbour still shows.
    c->places[kCarouselPlaces - 1] = CarouselItem{};
    c->places[kCarouselPlaces - 1].index = -1;
    ++c->current;
    ++c->anchor;
    loadPlace(c, kCarouselPlaces - 1, c->anchor + kCarouselPlaces - 1);
}

void shiftRight(Carousel* c) {
    releasePlace(c, &c->places[kCarouselPlaces - 1]);
    for (int k = kCarouselPlaces - 1; k > 0; --k) c->places[k] = c->places[k - 1];
    c->places[0] = CarouselItem{};
    c->places[0].index = -1;
    --c->current;
    --c->anchor;
    loadPlace(c, 0, c->anchor);
}

// Compares the target with the fractional position, not with current, so a strip standing off
// centre on its own target still glides home. With current 5, offset 0.17 and spacing 0.34 the
// position is 4.5, and target 5 gives direction 1.
void headFor(Carousel* c, int t) {
    c->target = t;
    const double position = c->current - c->offset / c->spacing;
    c->direction = t > position ? 1 : t < position ? 2 : 0;
}

}  // namespace

// Overwrites the struct without releasing anything, so a strip already in use goes through
// carouselClear first. The count starts at 0: until carouselSetCount raises it, loadPlace leaves
// the places empty.
void carouselInit(Carousel* c, CarouselImageFn image, CarouselReleaseFn release,
                  CarouselDrawHookFn drawHook, void* user) {
    *c = Carousel{};
    for (int k = 0; k < kCarouselPlaces; ++k) {
        c->places[k].index = -1;
        c->order[k] = k;
    }
    c->sigma = kCarouselSigma;
    c->spacing = kCarouselSpacing;
    c->image = image;
    c->release = release;
    c->drawHook = drawHook;
    c->user = user;
    carouselSetSpeed(c, kCarouselSpeed);
}

void carouselClear(Carousel* c) {
    for (CarouselItem& item : c->places) releasePlace(c, &item);
    c->changed = true;
}

void carouselSetSpeed(Carousel* c, double speed) {
    if (!(speed > 0.0)) speed = kCarouselSpeed;
    // For speed 0.051 and spacing 0.34 the remainder is 0.034, which makes the step 0.085, a
    // quarter of an item per frame.
    double rest = std::fmod(c->spacing, speed);
    // 0.34 / 0.017 is 20 in decimals but not quite in binary.
    if (speed - rest < kRestEpsilon) rest = 0.0;
    c->step = speed + rest;
}

void carouselSetPosition(Carousel* c, int a, int target, double offset) {
    carouselClear(c);
    c->current = a;
    c->anchor = a - kCarouselCentre;
    c->offset = offset;
    for (int k = 0; k < kCarouselPlaces; ++k) loadPlace(c, k, c->anchor + k);
    headFor(c, target);
    c->changed = true;
}

int carouselStep(Carousel* c, double nowMs) {
    double elapsed = c->timed ? nowMs - c->lastStepMs : kCarouselFrameMs;
    c->timed = true;
    // The time is noted even while idle, so a glide that begins after a long rest does not jump by
    // the whole pause. A clock that goes back counts as no time.
    c->lastStepMs = nowMs;
    elapsed = std::min(std::max(elapsed, 0.0), kCarouselMaxElapsedMs);
    if (c->direction == 0) return c->current;

    // The strip as one number: the item under the centre, with fractions.
    const double move = c->step * elapsed / kCarouselFrameMs / c->spacing;
    double position = c->current - c->offset / c->spacing;
    if (c->direction == 1) {
        position = std::min(position + move, static_cast<double>(c->target));
    } else {
        position = std::max(position - move, static_cast<double>(c->target));
    }
    // Rounding may leave the sum a hair off the target; snapping to it lets the test for direction
    // 0 below end the glide.
    if (std::fabs(position - c->target) < kRestEpsilon) position = c->target;
    while (position >= c->current + 1 - kRestEpsilon) shiftLeft(c);
    while (position <= c->current - 1 + kRestEpsilon) shiftRight(c);
    c->offset = (c->current - position) * c->spacing;
    if (std::fabs(c->offset) < kRestEpsilon) c->offset = 0.0;
    if (c->current == c->target && c->offset == 0.0) c->direction = 0;
    c->changed = true;
    return c->current;
}

void carouselGlideTo(Carousel* c, int t) {
    double speed = std::abs(c->current - t) * kCarouselSpeed;
    speed = std::max(speed, kCarouselSpeed);
    if (speed > c->spacing) speed = c->spacing;  // a long way is covered faster
    carouselSetSpeed(c, speed);
    headFor(c, t);
}

void carouselTapGlide(Carousel* c, int t) {
    // When t is the current item the speed is 0 and carouselSetSpeed falls back to the resting
    // one.
    carouselSetSpeed(c, std::abs(c->current - t) * kCarouselSpeed);
    headFor(c, t);
}

void carouselScales(Carousel* c) {
    if (!c->changed) return;
    c->changed = false;
    const double width = 4.0 * c->sigma * c->sigma;
    for (int k = 0; k < kCarouselPlaces; ++k) {
        const double x = (k - kCarouselCentre) * c->spacing + c->offset;
        c->places[k].scale = std::min(1.0, std::max(-1.0, std::exp(-x * x / width)));
    }
    // Equal scales, such as those of places 2 and 4 at rest, keep their earlier order, so overlaps
    // do not flicker.
    std::stable_sort(c->order, c->order + kCarouselPlaces,
                     [c](int a, int b) { return c->places[a].scale < c->places[b].scale; });
}

void carouselDraw(Carousel* c, Frame* frame) {
    const int fw = frame->width;
    const int fh = frame->height;
    for (int n = 0; n < kCarouselPlaces; ++n) {
        const int k = c->order[n];
        CarouselItem* item = &c->places[k];
        // Width 0 marks the item as not drawn, so the skips below also take it out of
        // carouselHitTest.
        item->w = 0;
        if (item->index < 0) continue;
        // A placeholder is exactly 128 x 128; its item may have a picture now.
        if (item->image != nullptr && item->image->width == 128 && item->image->height == 128 &&
            c->image != nullptr) {
            Frame* real = c->image(c->user, item->index, true);
            if (real != nullptr) {
                if (c->release != nullptr) c->release(c->user, item->image);
                item->image = real;
            }
        }
        const Frame* image = item->image;
        if (image == nullptr) continue;
        const double scale = item->scale;
        const int w = static_cast<int>(image->width * scale);
        const int h = static_cast<int>(image->height * scale);
        if (w <= 0 || h <= 0) continue;
        const double shift = (k - kCarouselCentre) * c->spacing + c->offset;
        const int x = static_cast<int>((fw - w) / 2.0 + fw / 2.0 * shift);
        if (x >= fw || x < -w) continue;
        const int y = static_cast<int>((fh - h / 2.0) / 2.2);
        item->x = x;
        item->y = y;
        item->w = w;
        item->h = h;
        item->lastScale = scale;
        if (c->drawHook != nullptr && !c->drawHook(c->user, frame, item)) {
            item->w = 0;
            continue;
        }
        blendScaledFaded(image, frame, 0, 0, image->width - 1, image->height - 1, x, y, w, h,
                         scale);
    }
}

int carouselHitTest(const Carousel* c, int x, int y) {
    for (int n = kCarouselPlaces - 1; n >= 0; --n) {
        const int k = c->order[n];
        const CarouselItem& item = c->places[k];
        if (item.index < 0 || item.w <= 0) continue;
        if (x >= item.x && x < item.x + item.w && y >= item.y && y < item.y + item.h) return k;
    }
    return -1;
}

void carouselSetCount(Carousel* c, int count) {
    c->count = std::max(count, 0);
    // An empty place has index -1 and is passed over. A larger count loads nothing here; further
    // items come in with a shift or carouselSetPosition.
    for (CarouselItem& item : c->places) {
        if (item.index >= c->count) {
            releasePlace(c, &item);
            c->changed = true;
        }
    }
}

bool carouselResting(const Carousel* c) {
    return c->direction == 0 && c->offset == 0.0;
}

// ---------------------------------------------------------------------------

void shelfSliderInit(ShelfSlider* s) {
    *s = ShelfSlider{0.675, 0.3, 0.925, 0.065, 0, false};
}

void shelfSliderSetCount(ShelfSlider* s, int count) {
    s->max = std::max(count - 1, 0);
    s->visible = count >= 4;
}

bool shelfSliderContains(const ShelfSlider* s, int w, int h, int px, int py) {
    const double fx = static_cast<double>(px) / w;
    const double fy = static_cast<double>(py) / h;
    return fx >= s->x && fx < s->x + s->w && fy >= s->y && fy < s->y + s->h;
}

int shelfSliderValueAt(const ShelfSlider* s, int w, int px) {
    const double f = static_cast<double>(px) / std::max(w - 1, 1) - s->x;
    // The 0.1 lets an item begin a tenth of a step before its exact point, and rounding cannot
    // keep the right end from reaching max. With max 9 and a frame 1001 wide, column 825 gives 4.6
    // and so item 4.
    const int value = static_cast<int>(s->max * f / s->w + 0.1);
    return std::min(std::max(value, 0), s->max);
}

int shelfSliderTipX(const ShelfSlider* s, int w, int value, int tipW) {
    const double share = s->max > 0 ? value * s->w / s->max : 0.0;
    return static_cast<int>(w * s->x + share * w - tipW / 2);
}
