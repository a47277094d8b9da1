// The scatter effect of controls of effect kind 2: the control's image
// breaks into its pixels, which fly apart and vanish one by one, after
// which the control is drawn whole again. A scatter is prepared once from
// the image (it keeps pointers into it) and restarted on later presses.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

struct ScatterParticle {
    int32_t alive;
    float life;             // seconds-ish; dies below 0
    int32_t x, y;           // position in the image, or where it is drawn
    const uint32_t* pixel;  // the image pixel that gives its colour
};

struct PreparedScatter {
    ScatterParticle* base;
    ScatterParticle* targets;  // x, y: the random points it flies away from
    ScatterParticle* work;
    int32_t count;
    int32_t steps;
};

struct RunningScatter {
    ScatterParticle* current;
    ScatterParticle* targets;
    ScatterParticle* work;
    int32_t count;
    int32_t steps;
    int32_t frameCounter;
    double start;          // clock seconds at the start
    int64_t wholeSeconds;  // whole seconds elapsed at the previous frame
};

constexpr int kScatterSteps = 48;
constexpr int kScatterSpread = 128;

/** One particle per non-zero pixel of the image's rows and columns but the
 *  last; lives and targets drawn from a generator seeded with `seed`. Null
 *  when memory runs out. */
PreparedScatter* prepareScatter(const Frame* image, int steps, int spread, uint32_t seed);
/** prepareScatter seeded from the clock, as presses use it. */
PreparedScatter* prepareScatterNow(const Frame* image, int steps, int spread);
/** A running scatter holding copies of the prepared arrays; null when
 *  memory runs out. */
RunningScatter* startScatter(const PreparedScatter* prepared);
/** Copies the prepared arrays in again and restarts the frame count and
 *  the clock. */
void restartScatter(RunningScatter* running, const PreparedScatter* prepared);
/** Advances one frame and draws the live particles at (x, y) on the frame;
 *  returns how many are alive (0: finished). */
int stepScatter(RunningScatter* running, Frame* frame, int x, int y);
/** stepScatter with the seconds since the start given instead of read. */
int stepScatterAt(RunningScatter* running, Frame* frame, int x, int y, double elapsed);
void freePreparedScatter(PreparedScatter* prepared);
void freeRunningScatter(RunningScatter* running);
