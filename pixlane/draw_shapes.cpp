// Lines, rectangles and triangles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pixlane/draw_pixel.h"

namespace {

// Draws outlines and fills straight into a frame's pixels, clipping each shape to the frame before
// its loops run, so off-frame coordinates cost little and write nothing. The top byte of the
// colour is its alpha: 255 overwrites, anything lower blends with what is there, so the outline
// and fill code takes care to touch a pixel once per call. Filled shapes and horizontal sides go
// through one row-span helper that accepts its ends in either order, while lines, vertical sides
// and dots place single pixels. The entry points return 0 for an unusable frame and 1 otherwise,
// even when nothing was visible.
void fillSpan(Frame* f, int y, int64_t x1, int64_t x2, uint32_t colour) {
    if (y < 0 || y >= f->height || !pixClipSpan(x1, x2, f->width)) return;
    uint32_t* row = frameRow(f, y);
    const uint32_t alpha = colour >> 24;
    if (alpha >= 255) {
        std::fill(row + x1, row + x2 + 1, colour);
        return;
    }
    for (int64_t x = x1; x <= x2; ++x) row[x] = pixBlend(row[x], colour, alpha);
}

__extension__ typedef __int128 Wide;  // products of two 33-bit spans

// Rounds t * rise / len to the nearest integer, halves upward; len > 0.
int64_t stepRound(int64_t t, int64_t rise, int64_t len) {
    // Adding len before dividing by 2 * len gives the rounding half. With t = 1, rise = -3, len =
    // 4 this is -2 over 8: division truncates to 0 with remainder -2, so the result is lowered to
    // -1, the nearest integer to -0.75.
    const Wide q2 = 2 * Wide{t} * rise + len;
    const Wide d = 2 * Wide{len};
    const Wide q = q2 / d;
    return int64_t((q2 % d < 0) ? q - 1 : q);
}

}  // namespace

int lDrawLine(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!pixFrameUsable(frame)) return 0;
    const uint32_t alpha = colour >> 24;
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    // Walk the major axis only over the part inside the frame and compute the
    // minor coordinate directly, so lines far outside cost nothing and the
    // visible pixels are the ones the whole line would have.
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Starting from the left end whichever way the line was given makes both directions draw
        // the same pixels, since halves always round the same way. From (0,0) to (4,1) the rows
        // are 0, 0, 1, 1, 1.
        const int64_t sx = dx >= 0 ? x1 : x2, sy = dx >= 0 ? y1 : y2;
        const int64_t len = std::llabs(dx), rise = dx >= 0 ? dy : -dy;
        int64_t lo = sx, hi = sx + len;
        if (!pixClipSpan(lo, hi, frame->width)) return 1;
        for (int64_t x = lo; x <= hi; ++x) {
            // A single point has len 0, which stepRound would divide by.
            const int64_t y = len == 0 ? sy : sy + stepRound(x - sx, rise, len);
            if (y >= 0 && y < frame->height)
                pixPutColour(frameRow(frame, int(y)) + x, colour, alpha);
        }
    } else {
        const int64_t sx = dy >= 0 ? x1 : x2, sy = dy >= 0 ? y1 : y2;
        // This branch needs no zero test: |dy| exceeds |dx| here, so len is at least 1.
        const int64_t len = std::llabs(dy), run = dy >= 0 ? dx : -dx;
        int64_t lo = sy, hi = sy + len;
        if (!pixClipSpan(lo, hi, frame->height)) return 1;
        for (int64_t y = lo; y <= hi; ++y) {
            const int64_t x = sx + stepRound(y - sy, run, len);
            if (x >= 0 && x < frame->width)
                pixPutColour(frameRow(frame, int(y)) + x, colour, alpha);
        }
    }
    return 1;
}

int lDrawRectangle(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!pixFrameUsable(frame)) return 0;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    fillSpan(frame, y1, x1, x2, colour);
    // A one-row rectangle would otherwise blend its only row twice.
    if (y2 != y1) fillSpan(frame, y2, x1, x2, colour);
    // The sides without the corners, so a translucent outline is even.
    if (y2 - y1 >= 2) {
        int64_t top = int64_t{y1} + 1, bottom = int64_t{y2} - 1;
        if (pixClipSpan(top, bottom, frame->height)) {
            const uint32_t alpha = colour >> 24;
            for (int64_t y = top; y <= bottom; ++y) {
                uint32_t* row = frameRow(frame, int(y));
                // A side outside the frame is skipped, not moved to the frame's edge; the x2 test
                // below also keeps a one-column rectangle from blending twice.
                if (x1 >= 0 && x1 < frame->width) pixPutColour(row + x1, colour, alpha);
                if (x2 != x1 && x2 >= 0 && x2 < frame->width) pixPutColour(row + x2, colour, alpha);
            }
        }
    }
    return 1;
}

int lDrawRectangleFilled(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!pixFrameUsable(frame)) return 0;
    int64_t top = y1, bottom = y2;
    if (!pixClipSpan(top, bottom, frame->height)) return 1;
    for (int64_t y = top; y <= bottom; ++y) fillSpan(frame, int(y), x1, x2, colour);
    return 1;
}

int lDrawRectangleDottedFilled(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!pixFrameUsable(frame)) return 0;
    int64_t top = y1, bottom = y2, left = x1, right = x2;
    if (!pixClipSpan(top, bottom, frame->height) || !pixClipSpan(left, right, frame->width)) {
        return 1;
    }
    const uint32_t alpha = colour >> 24;
    for (int64_t y = top; y <= bottom; ++y) {
        uint32_t* row = frameRow(frame, int(y));
        // Starts on the first column where x + y is even, so left 3 on row 4 begins at 4. The
        // pattern is tied to the frame, not the rectangle, so neighbouring or clipped areas line
        // up.
        for (int64_t x = left + ((left + y) & 1); x <= right; x += 2) {
            pixPutColour(row + x, colour, alpha);
        }
    }
    return 1;
}

int lDrawTriangleFilled(Frame* frame, int x1, int y1, int x2, int y2, int x3, int y3,
                        uint32_t colour) {
    if (!pixFrameUsable(frame)) return 0;
    const double px[3] = {double(x1), double(x2), double(x3)};
    const double py[3] = {double(y1), double(y2), double(y3)};
    int64_t top = std::min({y1, y2, y3}), bottom = std::max({y1, y2, y3});
    if (!pixClipSpan(top, bottom, frame->height)) return 1;
    for (int64_t y = top; y <= bottom; ++y) {
        // The span of the triangle on this row: where its edges cross it.
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int e = 0; e < 3; ++e) {
            const int a = e, b = (e + 1) % 3;
            const double ya = py[a], yb = py[b];
            // Only edges strictly above or below the row are skipped; one that merely touches it
            // with an end still counts, so corner rows get a span.
            if ((y < ya && y < yb) || (y > ya && y > yb)) continue;
            // A level edge covers its whole length and would divide by zero below.
            if (ya == yb) {
                lo = std::min({lo, px[a], px[b]});
                hi = std::max({hi, px[a], px[b]});
                continue;
            }
            const double x = px[a] + (double(y) - ya) * (px[b] - px[a]) / (yb - ya);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi) continue;
        // A tolerance so that corners that sit exactly on a pixel are drawn.
        const double left = std::ceil(lo - 1e-9), right = std::floor(hi + 1e-9);
        // A sliver between two pixel columns, say 2.3 to 2.6, gives left 3 and right 2 and draws
        // nothing on this row.
        if (left > right) continue;
        // The limits lie one pixel outside the frame, so a span wholly off one side stays off it.
        // Even if limiting reverses the ends, as -10..-5 becomes -1..-5, fillSpan reorders them
        // and finds nothing to draw.
        fillSpan(frame, int(y), int64_t(std::max(left, -1.0)),
                 int64_t(std::min(right, double(frame->width))), colour);
    }
    return 1;
}
