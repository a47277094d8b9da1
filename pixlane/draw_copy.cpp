// Zoomed and scaled copies between frames (the turned copy is in draw_rotate.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pixlane/draw_pixel.h"

namespace {

// A format 6 source has padding where format 7 has alpha.
bool sourceBlends(const Frame* src, int mode) {
    return mode != kPixCopyPlain && src->format != kPixFormatVideo;
}

// Opaque pixels are copied exactly, so an opaque picture loses nothing.
void putPixel(uint32_t* d, uint32_t s, bool blend) {
    if (blend)
        pixPutColour(d, s, s >> 24);
    else
        *d = s;
}

}  // namespace

int lCopyAreaEx(const Frame* src, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2,
                int zoomX, int zoomY, int mode) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return 0;
    const int64_t zx = std::max(zoomX, 1), zy = std::max(zoomY, 1);
    int64_t sx1 = x1, sy1 = y1, sx2 = x2, sy2 = y2, tx = dx, ty = dy;
    if (sx2 < sx1 || sy2 < sy1) return 1;
    // Clip the source area to the source, moving the target along.
    if (sx1 < 0) tx -= sx1 * zx, sx1 = 0;
    if (sy1 < 0) ty -= sy1 * zy, sy1 = 0;
    sx2 = std::min<int64_t>(sx2, src->width - 1);
    sy2 = std::min<int64_t>(sy2, src->height - 1);
    if (sx2 < sx1 || sy2 < sy1) return 1;
    // The target pixels, clipped to dst.
    int64_t left = tx, right = tx + (sx2 - sx1 + 1) * zx - 1;
    int64_t top = ty, bottom = ty + (sy2 - sy1 + 1) * zy - 1;
    if (!pixClipSpan(left, right, dst->width) || !pixClipSpan(top, bottom, dst->height)) return 1;
    const bool blend = sourceBlends(src, mode);
    for (int64_t y = top; y <= bottom; ++y) {
        const uint32_t* from = frameRow(src, int(sy1 + (y - ty) / zy));
        uint32_t* to = frameRow(dst, int(y));
        if (zx == 1 && !blend) {
            memmove(to + left, from + sx1 + (left - tx), size_t(right - left + 1) * 4);
            continue;
        }
        for (int64_t x = left; x <= right; ++x) putPixel(to + x, from[sx1 + (x - tx) / zx], blend);
    }
    return 1;
}

int lCopyAreaScaled(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy,
                    int dw, int dh, int mode) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return 0;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return 0;
    // The source rectangle, kept inside the source so that every sample is
    // a real pixel; edge pixels repeat.
    const int64_t srcLeft = std::clamp<int64_t>(sx, 0, src->width - 1);
    const int64_t srcRight = std::clamp<int64_t>(int64_t{sx} + sw - 1, 0, src->width - 1);
    const int64_t srcTop = std::clamp<int64_t>(sy, 0, src->height - 1);
    const int64_t srcBottom = std::clamp<int64_t>(int64_t{sy} + sh - 1, 0, src->height - 1);
    int64_t left = dx, right = int64_t{dx} + dw - 1, top = dy, bottom = int64_t{dy} + dh - 1;
    if (!pixClipSpan(left, right, dst->width) || !pixClipSpan(top, bottom, dst->height)) return 1;

    // Source position of a target pixel centre in 1/256 pixels, split into
    // the left (top) pixel and its weight.
    struct Tap {
        int first, second;
        uint32_t weight;  // of `first`, 0..256
    };
    auto tap = [](int64_t i, int64_t origin, double scale, int64_t lo, int64_t hi) {
        double pos = origin + (double(i) + 0.5) * scale - 0.5;
        pos = std::clamp(pos, double(lo), double(hi));
        const int64_t fixed = int64_t(pos * 256.0);
        Tap t;
        t.first = int(fixed >> 8);
        t.second = int(std::min<int64_t>(t.first + 1, hi));
        t.weight = 256 - uint32_t(fixed & 255);
        return t;
    };
    std::vector<Tap> cols(size_t(right - left + 1));
    const double scaleX = double(sw) / dw, scaleY = double(sh) / dh;
    for (int64_t x = left; x <= right; ++x) {
        cols[size_t(x - left)] = tap(x - dx, sx, scaleX, srcLeft, srcRight);
    }
    const bool blend = sourceBlends(src, mode);
    for (int64_t y = top; y <= bottom; ++y) {
        const Tap r = tap(y - dy, sy, scaleY, srcTop, srcBottom);
        const uint32_t* upper = frameRow(src, r.first);
        const uint32_t* lower = frameRow(src, r.second);
        uint32_t* to = frameRow(dst, int(y));
        for (int64_t x = left; x <= right; ++x) {
            const Tap& c = cols[size_t(x - left)];
            const uint32_t p = pixBilinear(upper[c.first], upper[c.second], lower[c.first],
                                           lower[c.second], c.weight, r.weight);
            putPixel(to + x, p, blend);
        }
    }
    return 1;
}
