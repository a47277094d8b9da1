// Area averaging and colour conversion of the decoder's picture.
//
// Chroma is averaged onto a grid half as wide and half as high as the
// target, each sample standing for two by two target pixels, as the source
// holds it. Each target row is made in three steps that stay in the
// first-level cache:
//   vertical    the source rows the target row covers, weighted by how much
//               of each it covers (14-bit weights summing to 1 << 14), into
//               one line of 16-bit samples with 7 fraction bits per plane;
//   horizontal  the same for the columns, from that line, per target pixel;
//               a target reading at most four samples takes four 16-bit
//               weights, so two targets share one multiply-add;
//   colour      the matrix in 16-bit fixed point (the high half of each
//               product, as pmulhw gives it; 4 fraction bits), rounded and
//               clamped into the 32-bit word.
// The weights come from the running sum of the coverage, so a target's
// weights add up to exactly 1 << 14 and an even field stays even. The SSE2
// versions do the same integer operations as the plain ones, so both give
// the same bits.
#include "media/video_convert.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#define QUORBEL_VIDEO_SSE2 1
#endif

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr int kFractionBits = 7;  // of the lines and the target samples
constexpr int kLineShift = kWeightBits - kFractionBits;
constexpr int kMaxSide = 8192;
// Weights per target in the fixed-width tables; wider spans take the
// plain loop.
constexpr int kNarrow = 4, kWide = 8;
// Samples read past a line's end by the fixed-width loads (zero weights).
constexpr int kLinePad = kWide;

// The source samples one target sample averages: weights[offset ...
// offset + count) for samples first ... first + count - 1.
struct Span {
    int32_t first, count, offset;
};

struct Taps {
    std::vector<Span> spans;
    std::vector<int16_t> weights;
    int32_t widest;              // largest count
    std::vector<int16_t> fixed;  // kNarrow or kWide weights per target, zero padded
};

// Target i of `targets` covers [i, i + 1) * step of a line of `samples`
// source samples.
void buildTaps(Taps* taps, int targets, int samples, double step) {
    taps->spans.resize(static_cast<size_t>(targets));
    taps->weights.clear();
    taps->widest = 0;
    for (int i = 0; i < targets; ++i) {
        const double a = i * step;
        const double b = std::min((i + 1) * step, static_cast<double>(samples));
        const int first = std::min(static_cast<int>(std::floor(a)), samples - 1);
        const int last = std::max(first, std::min(static_cast<int>(std::ceil(b)) - 1, samples - 1));
        Span& span = taps->spans[static_cast<size_t>(i)];
        span.first = first;
        span.count = last - first + 1;
        span.offset = static_cast<int32_t>(taps->weights.size());
        taps->widest = std::max(taps->widest, span.count);
        int32_t given = 0;
        for (int k = first; k <= last; ++k) {
            int32_t upTo = kWeightOne;
            if (k < last && b > a) {
                const double covered = (std::min(b, k + 1.0) - a) / (b - a);
                upTo = static_cast<int32_t>(std::lround(covered * kWeightOne));
            }
            taps->weights.push_back(static_cast<int16_t>(upTo - given));
            given = upTo;
        }
    }
    const int width = taps->widest <= kNarrow ? kNarrow : kWide;
    taps->fixed.assign(static_cast<size_t>(targets) * width, 0);
    if (taps->widest > kWide) return;
    for (int i = 0; i < targets; ++i) {
        const Span& span = taps->spans[static_cast<size_t>(i)];
        std::copy_n(taps->weights.begin() + span.offset, span.count,
                    taps->fixed.begin() + static_cast<ptrdiff_t>(i) * width);
    }
}

// Coefficients times 1 << 13, so that the high half of a product with a
// 7-fraction-bit sample has 4 fraction bits.
struct Colour {
    int16_t luma, lumaOffset, crv, cgu, cgv, cbu;
};
constexpr int kLevelShift = 4;

Colour colourFor(VideoMatrix matrix, bool fullRange) {
    const double kr = matrix == kVideoMatrixBt709 ? 0.2126 : 0.299;
    const double kb = matrix == kVideoMatrixBt709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const double ys = fullRange ? 1.0 : 255.0 / 219.0;
    const double cs = fullRange ? 1.0 : 255.0 / 224.0;
    const auto fixed = [](double v) { return static_cast<int16_t>(std::lround(v * 8192.0)); };
    Colour c;
    c.luma = fixed(ys);
    c.lumaOffset = static_cast<int16_t>(fullRange ? 0 : 16 << kFractionBits);
    c.crv = fixed(cs * 2.0 * (1.0 - kr));
    c.cbu = fixed(cs * 2.0 * (1.0 - kb));
    c.cgu = fixed(cs * 2.0 * kb * (1.0 - kb) / kg);
    c.cgv = fixed(cs * 2.0 * kr * (1.0 - kr) / kg);
    return c;
}

constexpr int16_t kChromaZero = 128 << kFractionBits;

inline int32_t mulHigh(int32_t a, int32_t b) {
    return (a * b) >> 16;
}

inline uint32_t clampLevel(int32_t v) {
    return static_cast<uint32_t>(std::clamp((v + (1 << (kLevelShift - 1))) >> kLevelShift, 0, 255));
}

void verticalPortable(const uint8_t* const* rows, const int16_t* w, int n, int from, int width,
                      int16_t* out) {
    for (int x = from; x < width; ++x) {
        int32_t sum = 0;
        for (int k = 0; k < n; ++k) sum += w[k] * rows[k][x];
        out[x] = static_cast<int16_t>((sum + (1 << (kLineShift - 1))) >> kLineShift);
    }
}

inline int16_t horizontalSum(int32_t sum) {
    return static_cast<int16_t>((sum + (kWeightOne >> 1)) >> kWeightBits);
}

void horizontalPortable(const int16_t* line, const Taps& taps, int from, int targets,
                        int16_t* out) {
    for (int i = from; i < targets; ++i) {
        const Span& s = taps.spans[static_cast<size_t>(i)];
        const int16_t* w = taps.weights.data() + s.offset;
        const int16_t* p = line + s.first;
        int32_t sum = 0;
        for (int k = 0; k < s.count; ++k) sum += w[k] * p[k];
        out[i] = horizontalSum(sum);
    }
}

// u and v hold one sample for every two target pixels.
void colourPortable(const Colour& c, const int16_t* y, const int16_t* u, const int16_t* v, int from,
                    int n, uint32_t* out) {
    for (int i = from; i < n; ++i) {
        const int32_t yc = mulHigh(y[i] - c.lumaOffset, c.luma);
        const int32_t uc = u[i / 2] - kChromaZero, vc = v[i / 2] - kChromaZero;
        const int32_t r = yc + mulHigh(vc, c.crv);
        const int32_t g = yc - mulHigh(uc, c.cgu) - mulHigh(vc, c.cgv);
        const int32_t b = yc + mulHigh(uc, c.cbu);
        out[i] = 0xFF000000u | clampLevel(r) << 16 | clampLevel(g) << 8 | clampLevel(b);
    }
}

#if defined(QUORBEL_VIDEO_SSE2)
// Up to this many pairs of rows take the unrolled loops.
constexpr int kMaxPairs = 4;

// Two source rows at a time through pmaddwd: the pixels of both rows
// interleaved as 16-bit pairs against their two weights. `rows` and
// `pairs` hold Pairs pairs (an odd row out is paired with a zero weight).
template <int Pairs>
void verticalSse2(const uint8_t* const* rows, const uint32_t* pairs, int width, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kLineShift - 1));
    __m128i weights[Pairs];
    for (int k = 0; k < Pairs; ++k) weights[k] = _mm_set1_epi32(static_cast<int>(pairs[k]));
    for (int x = 0; x < width; x += 16) {
        __m128i acc[4] = {zero, zero, zero, zero};
        for (int k = 0; k < Pairs; ++k) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k] + x));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + x));
            const __m128i alo = _mm_unpacklo_epi8(a, zero), ahi = _mm_unpackhi_epi8(a, zero);
            const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
            const __m128i w = weights[k];
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), w));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), w));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), w));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), w));
        }
        for (__m128i& a : acc) a = _mm_srai_epi32(_mm_add_epi32(a, round), kLineShift);
        __m128i* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_packs_epi32(acc[0], acc[1]));
        _mm_storeu_si128(o + 1, _mm_packs_epi32(acc[2], acc[3]));
    }
}

// The same, 32 pixels at a time. Unpacking works within each 128-bit half,
// so the packed results hold pixels 0-7 | 16-23 and 8-15 | 24-31 and are put
// back in order when stored.
template <int Pairs>
__attribute__((target("avx2"))) void verticalAvx2(const uint8_t* const* rows, const uint32_t* pairs,
                                                  int width, int16_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kLineShift - 1));
    __m256i weights[Pairs];
    for (int k = 0; k < Pairs; ++k) weights[k] = _mm256_set1_epi32(static_cast<int>(pairs[k]));
    for (int x = 0; x < width; x += 32) {
        __m256i acc[4] = {zero, zero, zero, zero};
        for (int k = 0; k < Pairs; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + x));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + x));
            const __m256i alo = _mm256_unpacklo_epi8(a, zero), ahi = _mm256_unpackhi_epi8(a, zero);
            const __m256i blo = _mm256_unpacklo_epi8(b, zero), bhi = _mm256_unpackhi_epi8(b, zero);
            const __m256i w = weights[k];
            acc[0] =
                _mm256_add_epi32(acc[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(alo, blo), w));
            acc[1] =
                _mm256_add_epi32(acc[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(alo, blo), w));
            acc[2] =
                _mm256_add_epi32(acc[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(ahi, bhi), w));
            acc[3] =
                _mm256_add_epi32(acc[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(ahi, bhi), w));
        }
        for (__m256i& a : acc) a = _mm256_srai_epi32(_mm256_add_epi32(a, round), kLineShift);
        const __m256i lo = _mm256_packs_epi32(acc[0], acc[1]);  // 0-7 | 16-23
        const __m256i hi = _mm256_packs_epi32(acc[2], acc[3]);  // 8-15 | 24-31
        __m256i* o = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
}

bool haveAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

using VerticalFn = void (*)(const uint8_t* const*, const uint32_t*, int, int16_t*);
const VerticalFn kVerticalSse2[kMaxPairs] = {verticalSse2<1>, verticalSse2<2>, verticalSse2<3>,
                                             verticalSse2<4>};
const VerticalFn kVerticalAvx2[kMaxPairs] = {verticalAvx2<1>, verticalAvx2<2>, verticalAvx2<3>,
                                             verticalAvx2<4>};

// The vector loops cover whole blocks, the last of them ending at the
// line's end; only a line narrower than a block is left to the plain loop.
void verticalVector(const uint8_t* const* rows, const int16_t* w, int n, int width, int16_t* out) {
    const uint8_t* paired[2 * kMaxPairs];
    uint32_t pairs[kMaxPairs];
    const int count = (n + 1) / 2;
    for (int k = 0; k < count; ++k) {
        const bool full = 2 * k + 1 < n;
        paired[2 * k] = rows[2 * k];
        paired[2 * k + 1] = full ? rows[2 * k + 1] : rows[2 * k];
        pairs[k] = static_cast<uint16_t>(w[2 * k]) |
                   uint32_t(full ? static_cast<uint16_t>(w[2 * k + 1]) : 0) << 16;
    }
    int done = 0;
    if (haveAvx2()) {
        done = width / 32 * 32;
        if (done > 0) kVerticalAvx2[count - 1](paired, pairs, done, out);
    }
    const auto sse2At = [&](int from, int pixels) {
        const uint8_t* rest[2 * kMaxPairs];
        for (int k = 0; k < 2 * count; ++k) rest[k] = paired[k] + from;
        kVerticalSse2[count - 1](rest, pairs, pixels, out + from);
    };
    const int blocks = (width - done) / 16 * 16;
    if (blocks > 0) sse2At(done, blocks);
    done += blocks;
    // The rest as one more block ending at the line's end, overlapping the
    // one before: every column stands alone, so the overlap gives the same
    // samples again.
    if (done < width && width >= 16) {
        sse2At(width - 16, 16);
        done = width;
    }
    verticalPortable(rows, w, n, done, width, out);
}

// Four targets' sums from their pairs of partial sums (a0 a1 b0 b1) and
// (c0 c1 d0 d1), rounded to samples.
inline __m128i addPairs(__m128i ab, __m128i cd) {
    const __m128 abf = _mm_castsi128_ps(ab), cdf = _mm_castsi128_ps(cd);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(abf, cdf, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(abf, cdf, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
}

inline __m128i roundSums(__m128i sums) {
    return _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kWeightOne >> 1)), kWeightBits);
}

inline __m128i load4(const int16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Targets of at most four samples: two targets per multiply-add.
void horizontalNarrowSse2(const int16_t* line, const Taps& taps, int targets, int16_t* out) {
    const Span* spans = taps.spans.data();
    const int16_t* w = taps.fixed.data();
    int i = 0;
    for (; i < targets && targets >= 8; i += 8) {
        if (i + 8 > targets) i = targets - 8;  // overlapping the block before: the same sums
        __m128i sums[2];
        for (int h = 0; h < 2; ++h) {
            const int at = i + 4 * h;
            const __m128i* wv = reinterpret_cast<const __m128i*>(w + at * kNarrow);
            const __m128i p01 = _mm_unpacklo_epi64(load4(line + spans[at].first),
                                                   load4(line + spans[at + 1].first));
            const __m128i p23 = _mm_unpacklo_epi64(load4(line + spans[at + 2].first),
                                                   load4(line + spans[at + 3].first));
            const __m128i ab = _mm_madd_epi16(p01, _mm_loadu_si128(wv));
            const __m128i cd = _mm_madd_epi16(p23, _mm_loadu_si128(wv + 1));
            sums[h] = roundSums(addPairs(ab, cd));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(sums[0], sums[1]));
    }
    horizontalPortable(line, taps, i, targets, out);
}

// Targets of five to eight samples: one target per multiply-add.
void horizontalWideSse2(const int16_t* line, const Taps& taps, int targets, int16_t* out) {
    const Span* spans = taps.spans.data();
    const int16_t* w = taps.fixed.data();
    int i = 0;
    for (; i < targets && targets >= 4; i += 4) {
        if (i + 4 > targets) i = targets - 4;  // overlapping the block before: the same sums
        __m128i part[4];
        for (int q = 0; q < 4; ++q)
            part[q] = _mm_madd_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + spans[i + q].first)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + (i + q) * kWide)));
        // Fold each target's four partial sums into its two, then pairs.
        const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi64(part[0], part[1]),
                                         _mm_unpackhi_epi64(part[0], part[1]));
        const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi64(part[2], part[3]),
                                         _mm_unpackhi_epi64(part[2], part[3]));
        const __m128i sums = roundSums(addPairs(ab, cd));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(sums, sums));
    }
    horizontalPortable(line, taps, i, targets, out);
}

void colourSse2(const Colour& c, const int16_t* y, const int16_t* u, const int16_t* v, int n,
                uint32_t* out) {
    const __m128i offset = _mm_set1_epi16(c.lumaOffset), zero = _mm_set1_epi16(kChromaZero);
    const __m128i luma = _mm_set1_epi16(c.luma), crv = _mm_set1_epi16(c.crv),
                  cgu = _mm_set1_epi16(c.cgu), cgv = _mm_set1_epi16(c.cgv),
                  cbu = _mm_set1_epi16(c.cbu), round = _mm_set1_epi16(1 << (kLevelShift - 1));
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    int i = 0;
    // The last block may overlap the one before (the same pixels again);
    // it starts on an even pixel, where a chroma sample does.
    for (const int even = n & ~1; i < even && even >= 16; i += 16) {
        if (i + 16 > even) i = even - 16;
        __m128i r8[2], g8[2], b8[2];
        const __m128i u8 =
            _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i / 2)), zero);
        const __m128i v8 =
            _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i / 2)), zero);
        for (int h = 0; h < 2; ++h) {
            const int at = i + 8 * h;
            const __m128i yi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + at));
            const __m128i uc = h == 0 ? _mm_unpacklo_epi16(u8, u8) : _mm_unpackhi_epi16(u8, u8);
            const __m128i vc = h == 0 ? _mm_unpacklo_epi16(v8, v8) : _mm_unpackhi_epi16(v8, v8);
            const __m128i yc = _mm_mulhi_epi16(_mm_sub_epi16(yi, offset), luma);
            const __m128i r = _mm_add_epi16(yc, _mm_mulhi_epi16(vc, crv));
            const __m128i g = _mm_sub_epi16(_mm_sub_epi16(yc, _mm_mulhi_epi16(uc, cgu)),
                                            _mm_mulhi_epi16(vc, cgv));
            const __m128i b = _mm_add_epi16(yc, _mm_mulhi_epi16(uc, cbu));
            r8[h] = _mm_srai_epi16(_mm_add_epi16(r, round), kLevelShift);
            g8[h] = _mm_srai_epi16(_mm_add_epi16(g, round), kLevelShift);
            b8[h] = _mm_srai_epi16(_mm_add_epi16(b, round), kLevelShift);
        }
        const __m128i r = _mm_packus_epi16(r8[0], r8[1]);
        const __m128i g = _mm_packus_epi16(g8[0], g8[1]);
        const __m128i b = _mm_packus_epi16(b8[0], b8[1]);
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i raLo = _mm_unpacklo_epi8(r, opaque), raHi = _mm_unpackhi_epi8(r, opaque);
        __m128i* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
    colourPortable(c, y, u, v, i, n, out);
}

// Each chroma sample twice: eight samples for sixteen pixels.
__attribute__((target("avx2"))) inline __m256i doubled(const int16_t* p) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm256_set_m128i(_mm_unpackhi_epi16(s, s), _mm_unpacklo_epi16(s, s));
}

// The same, 32 pixels at a time; packing and unpacking work within each
// 128-bit half, so the words come out in the order 0-3 | 8-11, 4-7 | 12-15
// and are put back in order when stored.
__attribute__((target("avx2"))) void colourAvx2(const Colour& c, const int16_t* y, const int16_t* u,
                                                const int16_t* v, int n, uint32_t* out) {
    const __m256i offset = _mm256_set1_epi16(c.lumaOffset), zero = _mm256_set1_epi16(kChromaZero);
    const __m256i luma = _mm256_set1_epi16(c.luma), crv = _mm256_set1_epi16(c.crv),
                  cgu = _mm256_set1_epi16(c.cgu), cgv = _mm256_set1_epi16(c.cgv),
                  cbu = _mm256_set1_epi16(c.cbu), round = _mm256_set1_epi16(1 << (kLevelShift - 1));
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    int i = 0;
    for (const int even = n & ~1; i < even && even >= 32; i += 32) {
        if (i + 32 > even) i = even - 32;  // as in colourSse2
        __m256i r16[2], g16[2], b16[2];
        for (int h = 0; h < 2; ++h) {
            const int at = i + 16 * h;
            const __m256i yi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + at));
            const __m256i uc = _mm256_sub_epi16(doubled(u + at / 2), zero);
            const __m256i vc = _mm256_sub_epi16(doubled(v + at / 2), zero);
            const __m256i yc = _mm256_mulhi_epi16(_mm256_sub_epi16(yi, offset), luma);
            const __m256i r = _mm256_add_epi16(yc, _mm256_mulhi_epi16(vc, crv));
            const __m256i g = _mm256_sub_epi16(_mm256_sub_epi16(yc, _mm256_mulhi_epi16(uc, cgu)),
                                               _mm256_mulhi_epi16(vc, cgv));
            const __m256i b = _mm256_add_epi16(yc, _mm256_mulhi_epi16(uc, cbu));
            r16[h] = _mm256_srai_epi16(_mm256_add_epi16(r, round), kLevelShift);
            g16[h] = _mm256_srai_epi16(_mm256_add_epi16(g, round), kLevelShift);
            b16[h] = _mm256_srai_epi16(_mm256_add_epi16(b, round), kLevelShift);
        }
        // Bytes 0-7 16-23 | 8-15 24-31.
        const __m256i r = _mm256_packus_epi16(r16[0], r16[1]);
        const __m256i g = _mm256_packus_epi16(g16[0], g16[1]);
        const __m256i b = _mm256_packus_epi16(b16[0], b16[1]);
        const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
        const __m256i raLo = _mm256_unpacklo_epi8(r, opaque),
                      raHi = _mm256_unpackhi_epi8(r, opaque);
        const __m256i w0 = _mm256_unpacklo_epi16(bgLo, raLo),
                      w1 = _mm256_unpackhi_epi16(bgLo, raLo);
        const __m256i w2 = _mm256_unpacklo_epi16(bgHi, raHi),
                      w3 = _mm256_unpackhi_epi16(bgHi, raHi);
        __m256i* o = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(w0, w1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(w0, w1, 0x31));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(w2, w3, 0x20));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(w2, w3, 0x31));
    }
    colourPortable(c, y, u, v, i, n, out);
}

// NV12's interleaved chroma line into its two lines.
void splitPairsSse2(const int16_t* pairs, int n, int16_t* u, int16_t* v) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2 * i + 8));
        const __m128i ua = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        const __m128i ub = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + i), _mm_packs_epi32(ua, ub));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i),
                         _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16)));
    }
    for (; i < n; ++i) {
        u[i] = pairs[2 * i];
        v[i] = pairs[2 * i + 1];
    }
}
#endif

void splitPairsPortable(const int16_t* pairs, int n, int16_t* u, int16_t* v) {
    for (int i = 0; i < n; ++i) {
        u[i] = pairs[2 * i];
        v[i] = pairs[2 * i + 1];
    }
}

}  // namespace

struct VideoScaler {
    int32_t sourceWidth = 0, sourceHeight = 0, targetWidth = 0, targetHeight = 0;
    Taps lumaColumns, lumaRows, chromaColumns, chromaRows;
    std::vector<int16_t> lineY, lineU, lineV, pairs, outY, outU, outV;
    std::vector<const uint8_t*> rows;
};

namespace {

void prepare(VideoScaler* s, int sw, int sh, int dw, int dh) {
    if (s->sourceWidth == sw && s->sourceHeight == sh && s->targetWidth == dw &&
        s->targetHeight == dh)
        return;
    s->sourceWidth = 0;  // until every table is built
    const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
    buildTaps(&s->lumaColumns, dw, sw, double(sw) / dw);
    buildTaps(&s->lumaRows, dh, sh, double(sh) / dh);
    buildTaps(&s->chromaColumns, (dw + 1) / 2, cw, double(cw) / ((dw + 1) / 2));
    buildTaps(&s->chromaRows, (dh + 1) / 2, ch, double(ch) / ((dh + 1) / 2));
    // The padding stays zero: the fixed-width loads read it with zero weights.
    s->lineY.assign(static_cast<size_t>(sw + kLinePad), 0);
    s->lineU.assign(static_cast<size_t>(cw + kLinePad), 0);
    s->lineV.assign(static_cast<size_t>(cw + kLinePad), 0);
    s->pairs.assign(static_cast<size_t>(2 * cw), 0);
    // outU and outV have kLinePad more than half a row for the colour
    // step's eight-sample loads.
    s->outY.assign(static_cast<size_t>(dw), 0);
    s->outU.assign(static_cast<size_t>((dw + 1) / 2 + kLinePad), 0);
    s->outV.assign(static_cast<size_t>((dw + 1) / 2 + kLinePad), 0);
    s->rows.resize(static_cast<size_t>(std::max(sh, ch)));
    s->sourceHeight = sh;
    s->targetWidth = dw;
    s->targetHeight = dh;
    s->sourceWidth = sw;
}

void vertical(VideoScaler* s, const Taps& taps, int j, const uint8_t* plane, int32_t pitch,
              int width, int16_t* out, bool simd) {
    const Span& span = taps.spans[static_cast<size_t>(j)];
    const int16_t* w = taps.weights.data() + span.offset;
    for (int k = 0; k < span.count; ++k)
        s->rows[static_cast<size_t>(k)] = plane + static_cast<ptrdiff_t>(span.first + k) * pitch;
    // The picture was written by libvlc on another thread, so its rows are
    // rarely in this core's cache, and each row is too short a stream for the
    // hardware prefetcher: fetch the rows the next target row adds while
    // this one is worked on.
    if (static_cast<size_t>(j) + 1 < taps.spans.size()) {
        const Span& next = taps.spans[static_cast<size_t>(j) + 1];
        for (int r = std::max(next.first, span.first + span.count); r < next.first + next.count;
             ++r) {
            const uint8_t* row = plane + static_cast<ptrdiff_t>(r) * pitch;
            for (int x = 0; x < width; x += 64) __builtin_prefetch(row + x, 0, 3);
        }
    }
#if defined(QUORBEL_VIDEO_SSE2)
    if (simd && span.count <= 2 * kMaxPairs) {
        verticalVector(s->rows.data(), w, span.count, width, out);
        return;
    }
#endif
    verticalPortable(s->rows.data(), w, span.count, 0, width, out);
}

void horizontal(const int16_t* line, const Taps& taps, int targets, int16_t* out, bool simd) {
#if defined(QUORBEL_VIDEO_SSE2)
    if (simd && taps.widest <= kNarrow) {
        horizontalNarrowSse2(line, taps, targets, out);
        return;
    }
    if (simd && taps.widest <= kWide) {
        horizontalWideSse2(line, taps, targets, out);
        return;
    }
#endif
    horizontalPortable(line, taps, 0, targets, out);
}

bool usable(const PlanarPicture* p, const Frame* dst) {
    if (p == nullptr || dst == nullptr || dst->pixels == nullptr) return false;
    if (p->width < 1 || p->height < 1 || p->width > kMaxSide || p->height > kMaxSide) return false;
    if (dst->width < 1 || dst->height < 1 || dst->width > kMaxSide || dst->height > kMaxSide)
        return false;
    if (p->layout == kVideoLayoutI420) return p->planes[0] && p->planes[1] && p->planes[2];
    return p->layout == kVideoLayoutNv12 && p->planes[0] && p->planes[1];
}

void chromaRow(VideoScaler* s, const PlanarPicture* p, int j, bool simd) {
    const int cw = (p->width + 1) / 2, targets = static_cast<int>(s->chromaColumns.spans.size());
    if (p->layout == kVideoLayoutNv12) {
        vertical(s, s->chromaRows, j, p->planes[1], p->pitches[1], 2 * cw, s->pairs.data(), simd);
#if defined(QUORBEL_VIDEO_SSE2)
        if (simd)
            splitPairsSse2(s->pairs.data(), cw, s->lineU.data(), s->lineV.data());
        else
#endif
            splitPairsPortable(s->pairs.data(), cw, s->lineU.data(), s->lineV.data());
    } else {
        vertical(s, s->chromaRows, j, p->planes[1], p->pitches[1], cw, s->lineU.data(), simd);
        vertical(s, s->chromaRows, j, p->planes[2], p->pitches[2], cw, s->lineV.data(), simd);
    }
    horizontal(s->lineU.data(), s->chromaColumns, targets, s->outU.data(), simd);
    horizontal(s->lineV.data(), s->chromaColumns, targets, s->outV.data(), simd);
}

bool convert(VideoScaler* s, const PlanarPicture* p, Frame* dst, bool simd) {
#if !defined(QUORBEL_VIDEO_SSE2)
    simd = false;
#endif
    if (s == nullptr || !usable(p, dst)) return false;
    const int sw = p->width, sh = p->height, dw = dst->width, dh = dst->height;
    try {
        prepare(s, sw, sh, dw, dh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const Colour colour = colourFor(p->matrix, p->fullRange);
    for (int j = 0; j < dh; ++j) {
        vertical(s, s->lumaRows, j, p->planes[0], p->pitches[0], sw, s->lineY.data(), simd);
        horizontal(s->lineY.data(), s->lumaColumns, dw, s->outY.data(), simd);
        // Chroma: one sample for every two rows and two columns.
        if (j % 2 == 0) chromaRow(s, p, j / 2, simd);
        uint32_t* row = frameRow(dst, j);
#if defined(QUORBEL_VIDEO_SSE2)
        if (simd) {
            (haveAvx2() ? colourAvx2 : colourSse2)(colour, s->outY.data(), s->outU.data(),
                                                   s->outV.data(), dw, row);
            continue;
        }
#endif
        colourPortable(colour, s->outY.data(), s->outU.data(), s->outV.data(), 0, dw, row);
    }
    return true;
}

}  // namespace

VideoMatrix videoMatrixForSize(int width, int height) {
    return width > 1024 || height > 576 ? kVideoMatrixBt709 : kVideoMatrixBt601;
}

VideoScaler* videoScalerNew() {
    return new (std::nothrow) VideoScaler();
}

void videoScalerFree(VideoScaler* scaler) {
    delete scaler;
}

bool videoConvert(VideoScaler* scaler, const PlanarPicture* src, Frame* dst) {
    return convert(scaler, src, dst, true);
}

bool videoConvertPortable(VideoScaler* scaler, const PlanarPicture* src, Frame* dst) {
    return convert(scaler, src, dst, false);
}
