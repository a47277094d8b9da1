// An area cache keeps what a drawing step made of a rectangle of the frame,
// together with the pixels it was made from. While the rectangle holds those
// same pixels again and the step's key (what else it is made of: images,
// positions, states) is the same, the step is replayed by copying its result
// instead of being redone: the picture is the same to the bit, at the cost
// of a compare and a copy.
//
// Use: if (!areaCacheReplay(cache, frame, area, key)) {
//          areaCacheKeepBefore(cache, frame, area, key);
//          ...draw, touching only pixels inside `area`...
//          areaCacheKeepAfter(cache, frame);
//      }
// Main thread (render) only; a cache belongs to one drawing step.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

struct AreaCache;

struct AreaRect {
    int x, y, w, h;
};

/** What a step is made of apart from the pixels under it; compared exactly. */
struct AreaKey {
    uint64_t words[4];
};

/** A new, empty cache; null when memory is short (then nothing is kept and
 *  every step is simply drawn). */
AreaCache* areaCacheNew();
/** Frees the cache; null is ignored. */
void areaCacheFree(AreaCache* cache);
/** Forgets what was kept (an image of the step changed). Null is ignored. */
void areaCacheClear(AreaCache* cache);

/** When the frame's `area` (clipped to the frame) holds the pixels kept
 *  before the step and `key` is the kept one, writes the kept result there
 *  and returns true. Otherwise leaves the frame as it was and returns false.
 *  A null cache returns false. */
bool areaCacheReplay(AreaCache* cache, Frame* frame, AreaRect area, const AreaKey& key);
/** Keeps the frame's `area` (clipped) and `key` as the step's input. */
void areaCacheKeepBefore(AreaCache* cache, const Frame* frame, AreaRect area, const AreaKey& key);
/** Keeps the same area, now drawn, as the step's result; only then can the
 *  step be replayed. */
void areaCacheKeepAfter(AreaCache* cache, const Frame* frame);
