// The turned copy. Every target pixel samples the source bilinearly at its
// centre turned back about the image centre; beyond the image lies the edge
// colour at alpha 0, so that the antialiased rim keeps the edge's colour.
//
// The sample position of a pixel is worked out in doubles by the same
// operations in the same order wherever it is needed, so what is drawn does
// not depend on how a row is split up. The speed comes from the split: each
// row visits only the pixels whose sample lies on the image, reads the four
// neighbours without edge checks away from the rim, and passes over clear
// parts of the image at the cost of four loads.
#include <algorithm>
#include <cmath>

#include "pixlane/draw_pixel.h"

namespace {

// One call's turn: target pixel (tx, ty) samples the source at (u, v).
struct Turn {
    double c, s;    // cosine and sine of the angle
    double cx, cy;  // the image centre on the target
    double halfW, halfH;
    double width, height;  // of the source
    // The columns and rows of the source that hold any alpha: a sample whose
    // four neighbours all lie beyond them is clear and draws nothing.
    double inkLeft, inkRight, inkTop, inkBottom;
};

// A target row's share of the sums.
struct TurnRow {
    double rys, ryc;  // the row's offset from the centre times s and c
};

// Both coordinates are monotonic in tx, so every test below holds on one
// unbroken run of a row's pixels.
inline double turnU(const Turn& t, const TurnRow& r, int64_t tx) {
    const double rx = tx + 0.5 - t.cx;
    return rx * t.c + r.rys + t.halfW - 0.5;
}
inline double turnV(const Turn& t, const TurnRow& r, int64_t tx) {
    const double rx = tx + 0.5 - t.cx;
    return -rx * t.s + r.ryc + t.halfH - 0.5;
}

// The sample lies on the image and one of its neighbours holds ink.
inline bool turnDraws(const Turn& t, const TurnRow& r, int64_t tx) {
    const double u = turnU(t, r, tx), v = turnV(t, r, tx);
    return u > -1.0 && v > -1.0 && u < t.width && v < t.height && u >= t.inkLeft - 1.0 &&
           v >= t.inkTop - 1.0 && u < t.inkRight + 1.0 && v < t.inkBottom + 1.0;
}

// All four neighbours of the sample are on the image.
inline bool turnInner(const Turn& t, const TurnRow& r, int64_t tx) {
    const double u = turnU(t, r, tx), v = turnV(t, r, tx);
    return u >= 0.0 && v >= 0.0 && u < t.width - 1.0 && v < t.height - 1.0;
}

/** Sets the ink box of `t` to the columns and rows of src with a non-zero
 *  alpha. Returns false when the whole image is clear. */
bool findInk(const Frame* src, Turn& t) {
    auto rowHasInk = [src](int y) {
        const uint32_t* row = frameRow(src, y);
        uint32_t any = 0;
        for (int x = 0; x < src->width; ++x) any |= row[x];
        return (any >> 24) != 0;
    };
    int top = 0, bottom = src->height - 1;
    while (top <= bottom && !rowHasInk(top)) ++top;
    if (top > bottom) return false;
    while (!rowHasInk(bottom)) --bottom;
    // The columns, a strip at a time: OR-ing whole rows into a strip of
    // words is what vectorises.
    int left = src->width, right = -1;
    constexpr int kStrip = 64;
    for (int x0 = 0; x0 < src->width; x0 += kStrip) {
        const int n = std::min(kStrip, src->width - x0);
        uint32_t column[kStrip] = {};
        for (int y = top; y <= bottom; ++y) {
            const uint32_t* row = frameRow(src, y) + x0;
            for (int i = 0; i < n; ++i) column[i] |= row[i];
        }
        for (int i = 0; i < n; ++i) {
            if (column[i] >> 24) {
                left = std::min(left, x0 + i);
                right = x0 + i;
            }
        }
    }
    t.inkLeft = left;
    t.inkRight = right;
    t.inkTop = top;
    t.inkBottom = bottom;
    return true;
}

/** Narrows the target box [left, right] x [top, bottom] to the pixels whose
 *  samples could reach the ink box (with its one-pixel halo), by turning the
 *  halo's corners forward; two pixels spare cover any rounding. Returns
 *  false when nothing is left. */
bool narrowToInk(const Turn& t, int64_t& left, int64_t& right, int64_t& top, int64_t& bottom) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (double u : {t.inkLeft - 1.0, t.inkRight + 1.0}) {
        for (double v : {t.inkTop - 1.0, t.inkBottom + 1.0}) {
            // The inverse of turnU / turnV.
            const double du = u - t.halfW + 0.5, dv = v - t.halfH + 0.5;
            const double x = du * t.c - dv * t.s + t.cx - 0.5;
            const double y = du * t.s + dv * t.c + t.cy - 0.5;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    left = std::max<double>(left, std::floor(minX) - 2.0);
    right = std::min<double>(right, std::ceil(maxX) + 2.0);
    top = std::max<double>(top, std::floor(minY) - 2.0);
    bottom = std::min<double>(bottom, std::ceil(maxY) + 2.0);
    return left <= right && top <= bottom;
}

// A coordinate along a row, k + slope * tx, as the exact sums would give it.
struct RowLine {
    double k, slope, inverse;  // inverse = 1 / slope, unless slope is all but 0
};

RowLine rowLine(double k, double slope) {
    const bool flat = std::fabs(slope) < 1e-200;
    return RowLine{k, flat ? 0.0 : slope, flat ? 0.0 : 1.0 / slope};
}

/** Narrows [first, last] (first >= 0) to the columns where the line lies
 *  within (lo, hi) widened by `slack`, a little generously: the run that the
 *  rounded sums give is inside the result. An empty result has last =
 *  first - 1. */
void narrowRun(const RowLine& line, double lo, double hi, double slack, int64_t& first,
               int64_t& last) {
    if (first > last) return;
    if (line.slope == 0.0) {
        if (!(line.k > lo - slack && line.k < hi + slack)) last = first - 1;
        return;
    }
    double a = (lo - slack - line.k) * line.inverse, b = (hi + slack - line.k) * line.inverse;
    if (a > b) std::swap(a, b);
    a = std::max(a, double(first));
    b = std::min(b, double(last));
    if (!(a <= b)) {
        last = first - 1;
        return;
    }
    // Both are at least first >= 0 now: truncation is the floor.
    const int64_t whole = int64_t(b);
    first = int64_t(a);
    last = whole + (double(whole) < b ? 1 : 0);
}

/** Shrinks a run that holds the exact one to the exact one, given the test
 *  that holds on it. */
template <typename Test>
void trimRun(int64_t& first, int64_t& last, Test holds) {
    while (first <= last && !holds(first)) ++first;
    while (last >= first && !holds(last)) --last;
}

// Draws one sampled pixel. An all-clear sample draws nothing, and four
// equal neighbours mix to themselves, whatever the weights.
inline void turnPut(uint32_t* d, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wl,
                    uint32_t wt) {
    if (((tl | tr | bl | br) >> 24) == 0) return;
    const bool flat = ((tl ^ tr) | (tl ^ bl) | (tl ^ br)) == 0;
    const uint32_t p = flat ? tl : pixBilinear(tl, tr, bl, br, wl, wt);
    const uint32_t a = p >> 24;
    if (a) pixPutColour(d, p, a);
}

// Stepping 256 u and 256 v along a row in fixed point, 32 bits of fraction.
struct TurnSteps {
    bool on;  // false: every pixel takes the doubles
    int64_t u, v;
};

// Fixed point values this close to a whole weight step may round to the
// other side of it than the doubles do.
inline bool turnUnsure(int64_t f) {
    const int64_t guard = int64_t{1} << 18;
    return uint32_t(f + guard) < uint32_t(2 * guard);
}

/** Draws the pixels first..last of a row, all of whose samples have their
 *  four neighbours on the image (so none is fetched with a clamp). */
template <bool kOpaque>
void drawInner(const Turn& t, const TurnRow& r, const TurnSteps& steps, const Frame* src,
               uint32_t* to, int64_t first, int64_t last) {
    const uint8_t* pixels = src->pixels;
    const size_t pitch = size_t(src->pitch);
    const uint32_t fill = kOpaque ? 0xFF000000u : 0;
    int64_t fu = 0, fv = 0;
    if (steps.on) {
        fu = int64_t(turnU(t, r, first) * 1099511627776.0);  // 2^40 = 2^8 * 2^32
        fv = int64_t(turnV(t, r, first) * 1099511627776.0);
    }
    for (int64_t tx = first; tx <= last; ++tx, fu += steps.u, fv += steps.v) {
        // 256 u in whole steps: the top bits pick the pixel, the low eight
        // its weight. u, v >= 0 here, so truncation is the floor.
        int64_t iu = fu >> 32, iv = fv >> 32;
        if (!steps.on || turnUnsure(fu) || turnUnsure(fv)) {
            iu = int64_t(turnU(t, r, tx) * 256.0);
            iv = int64_t(turnV(t, r, tx) * 256.0);
        }
        const uint32_t* upper =
            reinterpret_cast<const uint32_t*>(pixels + size_t(iv >> 8) * pitch) + (iu >> 8);
        const uint32_t* lower =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(upper) + pitch);
        turnPut(to + tx, upper[0] | fill, upper[1] | fill, lower[0] | fill, lower[1] | fill,
                256 - uint32_t(iu & 255), 256 - uint32_t(iv & 255));
    }
}

// No turn: the sums land on whole pixels with full weight, so the turned
// copy is the image blended in place.
void blendUnturned(const Frame* src, Frame* dst, int64_t x, int64_t y, uint32_t fill) {
    int64_t left = x, right = x + src->width - 1, top = y, bottom = y + src->height - 1;
    if (!pixClipSpan(left, right, dst->width) || !pixClipSpan(top, bottom, dst->height)) return;
    for (int64_t ty = top; ty <= bottom; ++ty) {
        const uint32_t* from = frameRow(src, int(ty - y));
        uint32_t* to = frameRow(dst, int(ty));
        for (int64_t tx = left; tx <= right; ++tx) {
            const uint32_t p = from[tx - x] | fill;
            if (p >> 24) pixPutColour(to + tx, p, p >> 24);
        }
    }
}

}  // namespace

int lRotate(const Frame* src, Frame* dst, int x, int y, double degrees) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst) || !std::isfinite(degrees)) return 0;
    const double rad = degrees * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
    // A format 6 source has padding where format 7 has alpha.
    const bool opaque = src->format == kPixFormatVideo;
    const uint32_t fill = opaque ? 0xFF000000u : 0;
    if (c == 1.0 && s == 0.0) {
        blendUnturned(src, dst, x, y, fill);
        return 1;
    }
    Turn t;
    t.c = c;
    t.s = s;
    t.halfW = src->width * 0.5;
    t.halfH = src->height * 0.5;
    t.cx = x + t.halfW;
    t.cy = y + t.halfH;
    t.width = src->width;
    t.height = src->height;
    // The turned image's bounding box on dst.
    const double extentX = std::fabs(c) * t.halfW + std::fabs(s) * t.halfH;
    const double extentY = std::fabs(s) * t.halfW + std::fabs(c) * t.halfH;
    int64_t left = int64_t(std::floor(t.cx - extentX)), right = int64_t(std::ceil(t.cx + extentX));
    int64_t top = int64_t(std::floor(t.cy - extentY)), bottom = int64_t(std::ceil(t.cy + extentY));
    if (!pixClipSpan(left, right, dst->width) || !pixClipSpan(top, bottom, dst->height)) return 1;
    if (opaque) {
        t.inkLeft = t.inkTop = 0.0;
        t.inkRight = t.width - 1.0;
        t.inkBottom = t.height - 1.0;
    } else if (!findInk(src, t)) {
        return 1;
    }
    if (!narrowToInk(t, left, right, top, bottom)) return 1;

    // The runs are first found from the straight-line sums, then trimmed by
    // the exact ones; the slack covers the rounding of both by far.
    const double slack = 1e-9 * (4.0 + std::fabs(t.cx) + std::fabs(t.cy) + t.width + t.height +
                                 dst->width + dst->height);
    // Inside the image the sums are stepped along the row in fixed point. Over a run of at most
    // 2^15 pixels, with coordinates below 2^20, the steps and the doubles' rounding stay far below
    // 2^-14 of a weight step; only where 256 u is that close to a whole number could the two
    // disagree, and there the doubles are used.
    const bool stepped = src->width <= 32768 && src->height <= 32768 && dst->width <= 32768 &&
                         std::fabs(t.cx) <= 1048576.0 && std::fabs(t.cy) <= 1048576.0;
    TurnSteps steps{stepped, 0, 0};
    if (stepped) {
        steps.u = std::llround(c * 1099511627776.0);
        steps.v = std::llround(-s * 1099511627776.0);
    }
    const RowLine alongU = rowLine(0.0, c), alongV = rowLine(0.0, -s);
    auto fetch = [&](int64_t px, int64_t py) -> uint32_t {
        const int64_t qx = std::clamp<int64_t>(px, 0, src->width - 1);
        const int64_t qy = std::clamp<int64_t>(py, 0, src->height - 1);
        const uint32_t p = frameRow(src, int(qy))[qx] | fill;
        return (qx != px || qy != py) ? p & 0x00FFFFFFu : p;
    };
    for (int64_t ty = top; ty <= bottom; ++ty) {
        const double ry = ty + 0.5 - t.cy;
        const TurnRow r{ry * s, ry * c};
        // u = c * tx + ku and v = -s * tx + kv, were the sums exact.
        const double ku = (0.5 - t.cx) * c + r.rys + t.halfW - 0.5;
        const double kv = -(0.5 - t.cx) * s + r.ryc + t.halfH - 0.5;
        RowLine lineU = alongU, lineV = alongV;
        lineU.k = ku;
        lineV.k = kv;
        // The ink box lies on the image, so its bounds hold the image's.
        int64_t first = left, last = right;
        narrowRun(lineU, t.inkLeft - 1.0, t.inkRight + 1.0, slack, first, last);
        narrowRun(lineV, t.inkTop - 1.0, t.inkBottom + 1.0, slack, first, last);
        trimRun(first, last, [&](int64_t tx) { return turnDraws(t, r, tx); });
        if (first > last) continue;
        // Both coordinates run monotonically along the row, so when its ends
        // are inner the whole run is, as it is for most rows.
        int64_t innerFirst = first, innerLast = last;
        if (!turnInner(t, r, first) || !turnInner(t, r, last)) {
            narrowRun(lineU, 0.0, t.width - 1.0, slack, innerFirst, innerLast);
            narrowRun(lineV, 0.0, t.height - 1.0, slack, innerFirst, innerLast);
            trimRun(innerFirst, innerLast, [&](int64_t tx) { return turnInner(t, r, tx); });
        }
        if (innerFirst > innerLast) innerFirst = last + 1, innerLast = last;  // all rim

        uint32_t* to = frameRow(dst, int(ty));
        auto rim = [&](int64_t tx) {
            const double u = turnU(t, r, tx), v = turnV(t, r, tx);
            const double fu = std::floor(u), fv = std::floor(v);
            const int64_t u0 = int64_t(fu), v0 = int64_t(fv);
            turnPut(to + tx, fetch(u0, v0), fetch(u0 + 1, v0), fetch(u0, v0 + 1),
                    fetch(u0 + 1, v0 + 1), 256 - uint32_t((u - fu) * 256.0),
                    256 - uint32_t((v - fv) * 256.0));
        };
        for (int64_t tx = first; tx < innerFirst; ++tx) rim(tx);
        if (innerFirst <= innerLast) {
            if (opaque)
                drawInner<true>(t, r, steps, src, to, innerFirst, innerLast);
            else
                drawInner<false>(t, r, steps, src, to, innerFirst, innerLast);
        }
        for (int64_t tx = std::max(innerLast + 1, first); tx <= last; ++tx) rim(tx);
    }
    return 1;
}
