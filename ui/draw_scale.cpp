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

// A target axis: target coordinate j samples the source at
// float(j - origin) * step + offset.
struct Axis {
    int origin;
    float step, offset;
};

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
// that scaling never allocates. finish(target, samples, n) writes a row's
// samples, or, when Direct, whole blocks of rows go straight into the target.
template <bool Direct, typename Finish>
void scaleRegion(const Frame* src, Frame* dst, int x0, int x1, int y0, int y1, Axis across,
                 Axis down, Finish finish) {
    const int kChunk = kBilinearBlockColumns, kRowChunk = 256;
    Tap cols[kChunk];
    Tap rows[Direct ? kRowChunk : 1];
    uint32_t samples[Direct ? 1 : kChunk];
    const bool adjacent = src->width >= 2;
    for (int c0 = x0; c0 <= x1; c0 += kChunk) {
        const int n = std::min(kChunk, x1 - c0 + 1);
        kernelBilinearTaps(c0 - across.origin, n, across.step, across.offset, src->width, cols);
        if constexpr (Direct) {
            for (int r0 = y0; r0 <= y1; r0 += kRowChunk) {
                const int m = std::min(kRowChunk, y1 - r0 + 1);
                kernelBilinearTaps(r0 - down.origin, m, down.step, down.offset, src->height, rows);
                kernelBilinearBlock(src->pixels, size_t(src->pitch), rows, m, cols, n,
                                    reinterpret_cast<uint8_t*>(frameRow(dst, r0) + c0),
                                    size_t(dst->pitch), adjacent);
            }
            continue;
        }
        for (int i = y0; i <= y1; ++i) {
            Tap r;
            kernelBilinearTapsPortable(i - down.origin, 1, down.step, down.offset, src->height, &r);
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
    scaleRegion<true>(src, dst, x0, x1, y0, y1, {dx, stepX, float(sx)}, {dy, stepY, float(sy)},
                      nothing);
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
    scaleRegion<false>(src, dst, x0, x1, y0, y1, {dx, stepX, float(sx)}, {dy, stepY, float(sy)},
                       [&](uint32_t* out, const uint32_t* samples, int n) {
                           for (int j = 0; j < n; ++j) {
                               const uint32_t p = samples[j];
                               const uint32_t a = alphaOf[p >> 24];
                               const uint32_t faded =
                                   (a << 24) | (colourOf[(p >> 16) & 0xFF] << 16) |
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
    // Adding 0 changes no position (a -0 start floors to the same column).
    scaleRegion<true>(src, dst, x0, x1, y0, y1, {x, stepX, 0.0f}, {y, stepY, 0.0f}, nothing);
}
