// Zoomed, scaled and rotated copies between frames.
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

int lRotate(const Frame* src, Frame* dst, int x, int y, double degrees) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst) || !std::isfinite(degrees)) return 0;
    const double rad = degrees * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
    const double halfW = src->width * 0.5, halfH = src->height * 0.5;
    const double cx = x + halfW, cy = y + halfH;
    // The turned image's bounding box on dst.
    const double extentX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    const double extentY = std::fabs(s) * halfW + std::fabs(c) * halfH;
    int64_t left = int64_t(std::floor(cx - extentX)), right = int64_t(std::ceil(cx + extentX));
    int64_t top = int64_t(std::floor(cy - extentY)), bottom = int64_t(std::ceil(cy + extentY));
    if (!pixClipSpan(left, right, dst->width) || !pixClipSpan(top, bottom, dst->height)) return 1;
    const bool opaque = src->format == kPixFormatVideo;
    // Beyond the image lies its edge colour with alpha 0, so that the
    // antialiased rim keeps the edge's colour instead of darkening.
    auto fetch = [&](int64_t px, int64_t py) -> uint32_t {
        const int64_t cxp = std::clamp<int64_t>(px, 0, src->width - 1);
        const int64_t cyp = std::clamp<int64_t>(py, 0, src->height - 1);
        uint32_t p = frameRow(src, int(cyp))[cxp];
        if (opaque) p |= 0xFF000000u;
        return (cxp != px || cyp != py) ? p & 0x00FFFFFFu : p;
    };
    for (int64_t ty = top; ty <= bottom; ++ty) {
        uint32_t* to = frameRow(dst, int(ty));
        const double ry = ty + 0.5 - cy;
        for (int64_t tx = left; tx <= right; ++tx) {
            const double rx = tx + 0.5 - cx;
            // Turn back by the angle to find the source point.
            const double u = rx * c + ry * s + halfW - 0.5;
            const double v = -rx * s + ry * c + halfH - 0.5;
            if (u <= -1.0 || v <= -1.0 || u >= src->width || v >= src->height) continue;
            const double fu = std::floor(u), fv = std::floor(v);
            const int64_t u0 = int64_t(fu), v0 = int64_t(fv);
            const uint32_t wl = 256 - uint32_t((u - fu) * 256.0);
            const uint32_t wt = 256 - uint32_t((v - fv) * 256.0);
            const uint32_t p = pixBilinear(fetch(u0, v0), fetch(u0 + 1, v0), fetch(u0, v0 + 1),
                                           fetch(u0 + 1, v0 + 1), wl, wt);
            const uint32_t a = p >> 24;
            if (a) pixPutColour(to + tx, p, a);
        }
    }
    return 1;
}
