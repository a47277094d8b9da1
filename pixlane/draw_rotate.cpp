// The turned copy. Every target pixel samples the source bilinearly at its
// centre turned back about the image centre; beyond the image lies the edge
// colour at alpha 0, so that the antialiased rim keeps the edge's colour.
//
// The sample position of a pixel is worked out in doubles by the same
// operations in the same order wherever it is needed, so what is drawn does
// not depend on how a row is split up, and equals a plain per-pixel loop to
// the bit. The speed comes from the split: each row visits only the pixels
// whose sample reaches the image's ink (its columns and rows with any
// alpha), found from the straight-line sums and trimmed by the exact ones;
// away from the rim the four neighbours are read without edge checks, the
// positions of a run are worked out a vector at a time, clear and
// one-colour neighbourhoods skip the mix, and the mix runs in SSE2 lanes.
#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    left = int64_t(std::max(double(left), std::floor(minX) - 2.0));
    right = int64_t(std::min(double(right), std::ceil(maxX) + 2.0));
    top = int64_t(std::max(double(top), std::floor(minY) - 2.0));
    bottom = int64_t(std::min(double(bottom), std::ceil(maxY) + 2.0));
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

#if defined(__SSE2__)
/** pixBilinear to the bit, its four channels left in the low four 16-bit
 *  lanes: per channel (top * wt + bottom * wb + 0x8000) >> 16 with top =
 *  tl * wl + tr * wr and bottom alike. */
inline __m128i turnMix(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wl,
                       uint32_t wt) {
    // The products of a byte and a weight up to 256, and their sums across,
    // stay below 65536; the products down need 32 bits, made from their low
    // and high halves.
    const __m128i zero = _mm_setzero_si128();
    auto pair = [](uint32_t a, uint32_t b) {
        return _mm_cvtsi64_si128(int64_t(uint64_t(a) | uint64_t(b) << 32));
    };
    auto spread = [](uint32_t first, uint32_t second) {  // 4 x first, 4 x second
        const __m128i w = _mm_cvtsi32_si128(int(first | second << 16));
        return _mm_unpacklo_epi32(_mm_unpacklo_epi16(w, w), _mm_unpacklo_epi16(w, w));
    };
    const __m128i across = spread(wl, 256 - wl);
    __m128i top = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(tl, tr), zero), across);
    __m128i bottom = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(bl, br), zero), across);
    top = _mm_add_epi16(top, _mm_srli_si128(top, 8));
    bottom = _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8));
    const __m128i both = _mm_unpacklo_epi64(top, bottom);
    const __m128i down = spread(wt, 256 - wt);
    const __m128i lo = _mm_mullo_epi16(both, down), hi = _mm_mulhi_epu16(both, down);
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(0x8000)), 16);
    return _mm_packs_epi32(sum, sum);
}

/** pixPutColour of a colour held as turnMix leaves it. */
inline void turnBlend(uint32_t* d, __m128i colour) {
    const uint32_t a = uint32_t(_mm_extract_epi16(colour, 3));
    if (a == 0) return;
    if (a < 255) {
        // d + ((s - d) * a) / 256 per channel, as pixBlend: the sum fits 16 bits.
        const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*d)), _mm_setzero_si128());
        colour =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(under, _mm_set1_epi16(short(256 - a))),
                                         _mm_mullo_epi16(colour, _mm_set1_epi16(short(a)))),
                           8);
    }
    *d = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(colour, colour)));
}
#endif

// Draws one sampled pixel. An all-clear sample draws nothing, and four
// equal neighbours mix to themselves, whatever the weights.
inline void turnPut(uint32_t* d, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wl,
                    uint32_t wt) {
    if (((tl | tr | bl | br) >> 24) == 0) return;
    if (((tl ^ tr) | (tl ^ bl) | (tl ^ br)) == 0) {
        if (tl >> 24) pixPutColour(d, tl, tl >> 24);
        return;
    }
#if defined(__SSE2__)
    turnBlend(d, turnMix(tl, tr, bl, br, wl, wt));
#else
    const uint32_t p = pixBilinear(tl, tr, bl, br, wl, wt);
    if (p >> 24) pixPutColour(d, p, p >> 24);
#endif
}

/** Draws the pixels first..last of a row, all of whose samples have their
 *  four neighbours on the image (so none is fetched with a clamp). `Index`
 *  holds 256 times a coordinate: int32_t, whose conversions vectorise, when
 *  the image is narrow enough. */
template <typename Index>
void drawInner(const Turn& t, const TurnRow& r, const Frame* src, uint32_t fill, uint32_t* to,
               int64_t first, int64_t last) {
    const uint8_t* pixels = src->pixels;
    const size_t pitch = size_t(src->pitch);
    // Locals, so that the compiler keeps them in registers across the loops.
    const double c = t.c, s = t.s, cx = t.cx, halfW = t.halfW, halfH = t.halfH;
    const double rys = r.rys, ryc = r.ryc;
    constexpr int kChunk = 128;
    Index iu[kChunk], iv[kChunk];
    for (int64_t start = first; start <= last; start += kChunk) {
        const int n = int(std::min<int64_t>(kChunk, last - start + 1));
        const Index x0 = Index(start);
        // The sums of turnU and turnV, term for term. u, v >= 0 here, so
        // truncation is the floor; the low eight bits are the weight.
        for (int i = 0; i < n; ++i) {
            const double rx = double(x0 + Index(i)) + 0.5 - cx;
            iu[i] = Index((rx * c + rys + halfW - 0.5) * 256.0);
            iv[i] = Index((-rx * s + ryc + halfH - 0.5) * 256.0);
        }
        uint32_t* out = to + start;
        for (int i = 0; i < n; ++i) {
            const uint32_t* upper =
                reinterpret_cast<const uint32_t*>(pixels + size_t(iv[i] >> 8) * pitch) +
                (iu[i] >> 8);
            const uint32_t* lower =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(upper) + pitch);
            turnPut(out + i, upper[0] | fill, upper[1] | fill, lower[0] | fill, lower[1] | fill,
                    256 - uint32_t(iu[i] & 255), 256 - uint32_t(iv[i] & 255));
        }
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

    // The slack covers the rounding of the straight-line and the exact sums
    // by far.
    const double slack = 1e-9 * (4.0 + std::fabs(t.cx) + std::fabs(t.cy) + t.width + t.height +
                                 dst->width + dst->height);
    // Below 2^22 pixels, 256 times a coordinate fits an int32_t.
    const bool narrow = src->width < (1 << 22) && src->height < (1 << 22);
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
            if (narrow)
                drawInner<int32_t>(t, r, src, fill, to, innerFirst, innerLast);
            else
                drawInner<int64_t>(t, r, src, fill, to, innerFirst, innerLast);
        }
        for (int64_t tx = std::max(innerLast + 1, first); tx <= last; ++tx) rim(tx);
    }
    return 1;
}
