// Bilinear scaling: the plain scaled copy, the faded blend and the frame
// scaler. The weights are worked out once per column and row; the pixels
// then take integer arithmetic only.
#include <algorithm>
#include <cmath>

#include "pixlane/draw_pixel.h"
#include "ui/draw.h"
#include "ui/draw_kernels.h"

namespace {

using Tap = BilinearTap;

// The neighbours of a fractional source position and the first one's
// weight int((x0 + 1 - f) * 256), single precision. At the last column the
// sample is that column; positions before the first column (callers keep
// them out) read the first.
Tap tapAt(float f, int size) {
    const int x0 = int(std::floor(f));
    Tap t;
    if (size < 2) {
        t = {0, 0, 256, 0};
    } else if (x0 < 0) {
        t = {0, 1, 256, 0};
    } else if (x0 + 1 >= size) {
        t = {size - 2, size - 1, 0, 0};
    } else {
        t = {x0, x0 + 1, uint32_t(int((float(x0 + 1) - f) * 256.0f)), 0};
    }
    t.pair = t.weight | ((256 - t.weight) << 16);
    return t;
}

// The visible part [lo, hi] of a target span starting at `start` of length n.
bool visible(int start, int n, int limit, int& lo, int& hi) {
    const int64_t a = std::max<int64_t>(start, 0);
    const int64_t b = std::min<int64_t>(int64_t{start} + n - 1, limit - 1);
    lo = int(a);
    hi = int(b);
    return n > 0 && a <= b;
}

// Runs the bilinear sampler over the visible target [x0, x1] x [y0, y1].
// Column and row taps and samples live on the stack, a chunk at a time, so
// that scaling never allocates. colX / rowY give the source position of a
// target column / row; finish(target, samples, n) writes a row's samples,
// or, when Direct, whole blocks of rows go straight into the target.
template <bool Direct, typename ColX, typename RowY, typename Finish>
void scaleRegion(const Frame* src, Frame* dst, int x0, int x1, int y0, int y1, ColX colX, RowY rowY,
                 Finish finish) {
    const int kChunk = kBilinearBlockColumns, kRowChunk = 256;
    Tap cols[kChunk];
    Tap rows[Direct ? kRowChunk : 1];
    uint32_t samples[Direct ? 1 : kChunk];
    const bool adjacent = src->width >= 2;
    for (int c0 = x0; c0 <= x1; c0 += kChunk) {
        const int n = std::min(kChunk, x1 - c0 + 1);
        for (int j = 0; j < n; ++j) cols[j] = tapAt(colX(c0 + j), src->width);
        if constexpr (Direct) {
            for (int r0 = y0; r0 <= y1; r0 += kRowChunk) {
                const int m = std::min(kRowChunk, y1 - r0 + 1);
                for (int i = 0; i < m; ++i) rows[i] = tapAt(rowY(r0 + i), src->height);
                kernelBilinearBlock(src->pixels, size_t(src->pitch), rows, m, cols, n,
                                    reinterpret_cast<uint8_t*>(frameRow(dst, r0) + c0),
                                    size_t(dst->pitch), adjacent);
            }
            continue;
        }
        for (int i = y0; i <= y1; ++i) {
            const Tap r = tapAt(rowY(i), src->height);
            kernelBilinearRow(frameRow(src, r.first), frameRow(src, r.second), r.weight, cols, n,
                              samples, adjacent);
            finish(frameRow(dst, i) + c0, samples, n);
        }
    }
}

void nothing(uint32_t*, const uint32_t*, int) {}

}  // namespace

void scaleArea(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
               int dh) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return;
    int x0, x1, y0, y1;
    if (!visible(dx, dw, dst->width, x0, x1) || !visible(dy, dh, dst->height, y0, y1)) return;
    const float stepX = float(sw) / float(dw), stepY = float(sh) / float(dh);
    scaleRegion<true>(
        src, dst, x0, x1, y0, y1, [&](int j) { return float(j - dx) * stepX + float(sx); },
        [&](int i) { return float(i - dy) * stepY + float(sy); }, nothing);
}

void blendScaledFaded(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy,
                      int dw, int dh, double fade) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return;
    if (fade >= 0.96) {
        copyFrame(src, dst, dx, dy);
        return;
    }
    int x0, x1, y0, y1;
    if (!visible(dx, dw, dst->width, x0, x1) || !visible(dy, dh, dst->height, y0, y1)) return;
    if (!(fade > 0.0)) fade = 0.0;
    const double alphaFactor = std::min(fade * 1.3, 1.0);
    // Every channel value times its factor, truncated, looked up per pixel.
    uint32_t colourOf[256], alphaOf[256];
    for (int v = 0; v < 256; ++v) {
        colourOf[v] = uint32_t(int(v * fade));
        alphaOf[v] = uint32_t(int(v * alphaFactor));
    }
    const float stepX = float(sw) / float(dw), stepY = float(sh) / float(dh);
    scaleRegion<false>(
        src, dst, x0, x1, y0, y1, [&](int j) { return float(j - dx) * stepX + float(sx); },
        [&](int i) { return float(i - dy) * stepY + float(sy); },
        [&](uint32_t* out, const uint32_t* samples, int n) {
            for (int j = 0; j < n; ++j) {
                const uint32_t p = samples[j];
                const uint32_t a = alphaOf[p >> 24];
                const uint32_t faded = (a << 24) | (colourOf[(p >> 16) & 0xFF] << 16) |
                                       (colourOf[(p >> 8) & 0xFF] << 8) | colourOf[p & 0xFF];
                out[j] = pixBlend(out[j], faded, a);
            }
        });
}

void scaleFrame(const Frame* src, Frame* dst, int x, int y, float factor) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst) || !(factor > 0.0f)) return;
    const int w = int(factor * float(src->width)), h = int(factor * float(src->height));
    if (w <= 0 || h <= 0) return;
    int x0, x1, y0, y1;
    if (!visible(x, w, dst->width, x0, x1) || !visible(y, h, dst->height, y0, y1)) return;
    const float stepX = float(src->width) / float(w), stepY = float(src->height) / float(h);
    scaleRegion<true>(
        src, dst, x0, x1, y0, y1, [&](int j) { return float(j - x) * stepX; },
        [&](int i) { return float(i - y) * stepY; }, nothing);
}
