// Pixel work of the video picture: the nearest-neighbour scaler and the
// red/blue exchange, on 32-bit frames addressed through pixels and pitch.
#pragma once

#include "pixlane/pixlane.h"

/** Scales the top-left sw x sh pixels of `src` (cut to its size) onto the
 *  rectangle (x, y, w, h) of `dst`, nearest neighbour: destination column i
 *  takes source column (int)(i * (1 / (w / sw))) and row r source row
 *  (int)((r - y) * (1 / (h / sh))), in single precision. Only the rectangle
 *  (clipped to dst) is written. */
void scaleNearest(const Frame* src, int sw, int sh, Frame* dst, int x, int y, int w, int h);

/** Exchanges bits 0..7 and 16..23 of every pixel of the frame and clears
 *  bits 24..31. */
void swapRedBlue(Frame* frame);
