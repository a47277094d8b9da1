// Row kernels: plain C++, and SSE2 / AVX2 versions of the same arithmetic.
//
// The plain versions already work on whole words, two channels per
// multiply; the compiler does not vectorise them (every pixel has its own
// alpha or its own source column), and they measured 2.3 x (blend) and
// 4.6 x (bilinear) pixman's time. The SIMD versions keep the exact sums:
//   blend     d * (256 - a) + s * a never exceeds 255 * 256, so 16-bit
//             lanes hold it;
//   bilinear  the vertical sums (up to 255 * 256) are shifted by -32768 to
//             fit signed 16-bit lanes for the horizontal multiply-add, and
//             the shift is added back before the final >> 16.
#include "ui/draw_kernels.h"

#include <algorithm>
#include <cmath>

#include "pixlane/draw_pixel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORBEL_X86 1
#endif

void kernelBilinearTapsPortable(int from, int n, float step, float offset, int size,
                                BilinearTap* taps) {
    for (int k = 0; k < n; ++k) {
        const float f = float(from + k) * step + offset;
        const int x0 = int(std::floor(f));
        BilinearTap& t = taps[k];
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
    }
}

void kernelBlendRowPortable(uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) d[i] = pixBlend(d[i], s[i], s[i] >> 24);
}

void kernelBilinearRowPortable(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                               const BilinearTap* taps, int n, uint32_t* out) {
    for (int j = 0; j < n; ++j) {
        const BilinearTap& c = taps[j];
        out[j] = pixBilinear(upper[c.first], upper[c.second], lower[c.first], lower[c.second],
                             c.weight, wy);
    }
}

namespace {

// Row y of a picture whose rows are pitch bytes apart.
inline const uint32_t* rowAt(const uint8_t* base, size_t pitch, int y) {
    return reinterpret_cast<const uint32_t*>(base + size_t(y) * pitch);
}
inline uint32_t* rowAt(uint8_t* base, size_t pitch, int y) {
    return reinterpret_cast<uint32_t*>(base + size_t(y) * pitch);
}

}  // namespace

void kernelBilinearBlockPortable(const uint8_t* src, size_t srcPitch, const BilinearTap* rows,
                                 int rowCount, const BilinearTap* cols, int n, uint8_t* out,
                                 size_t outPitch) {
    for (int i = 0; i < rowCount; ++i) {
        kernelBilinearRowPortable(rowAt(src, srcPitch, rows[i].first),
                                  rowAt(src, srcPitch, rows[i].second), rows[i].weight, cols, n,
                                  rowAt(out, outPitch, i));
    }
}

#ifdef QUORBEL_X86
namespace {

// --- blend -----------------------------------------------------------------

void blendRowSse2(uint32_t* d, const uint32_t* s, int n) {
    const __m128i zero = _mm_setzero_si128(), c256 = _mm_set1_epi16(256);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Four transparent pixels leave the destination as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero)) == 0xFFFF)
            continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
        const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dlo, _mm_sub_epi16(c256, alo)),
                                         _mm_mullo_epi16(slo, alo)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dhi, _mm_sub_epi16(c256, ahi)),
                                         _mm_mullo_epi16(shi, ahi)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    kernelBlendRowPortable(d + i, s + i, n - i);
}

__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* d, const uint32_t* s, int n) {
    const __m256i zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    // Broadcasts byte 3 / 11 of each 16-byte lane (the alpha of each pixel
    // once unpacked to 16 bits) over its pixel's four channels.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sv, alphaMask)) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i alo = _mm256_shuffle_epi8(slo, spread),
                      ahi = _mm256_shuffle_epi8(shi, spread);
        const __m256i lo =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dlo, _mm256_sub_epi16(c256, alo)),
                                               _mm256_mullo_epi16(slo, alo)),
                              8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dhi, _mm256_sub_epi16(c256, ahi)),
                                               _mm256_mullo_epi16(shi, ahi)),
                              8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    blendRowSse2(d + i, s + i, n - i);
}

// --- bilinear --------------------------------------------------------------

void bilinearRowSse2(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                     const BilinearTap* taps, int n, uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wyPair = _mm_set1_epi32(int(wy | ((256 - wy) << 16)));
    const __m128i shift = _mm_set1_epi32(32768), back = _mm_set1_epi32(256 * 32768 + 32768);
    for (int j = 0; j < n; ++j) {
        const int x = taps[j].first;
        // Left and right pixels of both rows, channels paired top with bottom.
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + x));
        const __m128i tb = _mm_unpacklo_epi8(t, b);
        const __m128i left =
            _mm_sub_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(tb, zero), wyPair), shift);
        const __m128i right =
            _mm_sub_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(tb, zero), wyPair), shift);
        // Pair each channel's left and right sums for the horizontal weights.
        __m128i p = _mm_packs_epi32(left, right);
        p = _mm_unpacklo_epi16(p, _mm_srli_si128(p, 8));
        __m128i sum = _mm_madd_epi16(p, _mm_set1_epi32(int(taps[j].pair)));
        sum = _mm_srli_epi32(_mm_add_epi32(sum, back), 16);
        sum = _mm_packs_epi32(sum, sum);
        out[j] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
}

// The 8 bytes (two pixels) at row + a and row + b in the low lane, those at
// row + c and row + d in the high lane.
__attribute__((target("avx2"))) inline __m256i fourPairs(const uint32_t* row, int a, int b, int c,
                                                         int d) {
    auto two = [row](int x, int y) {
        const __m128d low =
            _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)));
        return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(row + y)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(two(a, b)), two(c, d), 1);
}

// A tap is four words; the AVX2 row reads two taps' pair words at once.
static_assert(sizeof(BilinearTap) == 16, "BilinearTap is first, second, weight, pair");

// Four target pixels starting at column j of a block. Down first, in 16-bit
// lanes: top * wy + bottom * (256 - wy) is at most 255 * 256, so the
// products and their sum are exact there. Then across with one multiply-add
// per pixel on the sums shifted into signed range, as in the SSE2 version;
// pairs[j] holds column j's pair word over its four channels.
struct Avx2Bilinear {
    __m256i flip, spreadLo, spreadHi, back, inOrder;

    // spreadLo / spreadHi take the two pixels in the low / high 8 bytes of
    // each lane to 16-bit lanes with each channel's left and right value
    // side by side, ready for the multiply-add across.
    __attribute__((target("avx2"))) Avx2Bilinear()
        : flip(_mm256_set1_epi16(short(0x8000))),
          spreadLo(_mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1,
                                    4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1)),
          spreadHi(_mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8,
                                    -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1)),
          back(_mm256_set1_epi32(256 * 32768 + 32768)),
          inOrder(_mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5)) {}

    __attribute__((target("avx2"))) inline void four(const uint32_t* upper, const uint32_t* lower,
                                                     __m256i wTop, __m256i wBottom,
                                                     const int32_t* firsts, const __m128i* pairs,
                                                     int j, uint32_t* out) const {
        const int f0 = firsts[j], f1 = firsts[j + 1], f2 = firsts[j + 2], f3 = firsts[j + 3];
        // Lane 0: targets j and j + 2, lane 1: j + 1 and j + 3; spreading
        // the low / high halves gives j, j + 1 / j + 2, j + 3 by lane.
        const __m256i top = fourPairs(upper, f0, f2, f1, f3);
        const __m256i bottom = fourPairs(lower, f0, f2, f1, f3);
        const __m256i downLo =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(top, spreadLo), wTop),
                             _mm256_mullo_epi16(_mm256_shuffle_epi8(bottom, spreadLo), wBottom));
        const __m256i downHi =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(top, spreadHi), wTop),
                             _mm256_mullo_epi16(_mm256_shuffle_epi8(bottom, spreadHi), wBottom));
        const __m256i wLo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + j));
        const __m256i wHi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + j + 2));
        const __m256i sumLo = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_xor_si256(downLo, flip), wLo), back), 16);
        const __m256i sumHi = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_xor_si256(downHi, flip), wHi), back), 16);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(sumLo, sumHi), _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, inOrder)));
    }
};

// The columns' first indices and broadcast pair words, laid out once for a
// whole block of rows.
struct Avx2Columns {
    alignas(32) __m128i pairs[kBilinearBlockColumns];
    int32_t firsts[kBilinearBlockColumns];
    int n;

    __attribute__((target("avx2"))) Avx2Columns(const BilinearTap* cols, int count) : n(count) {
        for (int j = 0; j < n; ++j) {
            pairs[j] = _mm_set1_epi32(int(cols[j].pair));
            firsts[j] = cols[j].first;
        }
    }
};

// One target row of n >= 4 columns. A width that is not a multiple of four
// ends with a group overlapping the one before: it writes the same values
// again, which is cheaper than a scalar tail on every row.
__attribute__((target("avx2"))) inline void rowAvx2(const Avx2Bilinear& k, const Avx2Columns& c,
                                                    const uint32_t* upper, const uint32_t* lower,
                                                    uint32_t wy, uint32_t* out) {
    const __m256i wTop = _mm256_set1_epi16(short(wy));
    const __m256i wBottom = _mm256_set1_epi16(short(256 - wy));
    const int last = c.n - 4;
    for (int j = 0; j < c.n; j += 4)
        k.four(upper, lower, wTop, wBottom, c.firsts, c.pairs, j > last ? last : j, out);
}

__attribute__((target("avx2"))) void bilinearBlockAvx2(const uint8_t* src, size_t srcPitch,
                                                       const BilinearTap* rows, int rowCount,
                                                       const BilinearTap* cols, int n, uint8_t* out,
                                                       size_t outPitch) {
    if (n < 4) {
        for (int i = 0; i < rowCount; ++i) {
            bilinearRowSse2(rowAt(src, srcPitch, rows[i].first),
                            rowAt(src, srcPitch, rows[i].second), rows[i].weight, cols, n,
                            rowAt(out, outPitch, i));
        }
        return;
    }
    const Avx2Columns c(cols, n);
    const Avx2Bilinear k;
    for (int i = 0; i < rowCount; ++i) {
        rowAvx2(k, c, rowAt(src, srcPitch, rows[i].first), rowAt(src, srcPitch, rows[i].second),
                rows[i].weight, rowAt(out, outPitch, i));
    }
}

__attribute__((target("avx2"))) void bilinearRowAvx2(const uint32_t* upper, const uint32_t* lower,
                                                     uint32_t wy, const BilinearTap* taps, int n,
                                                     uint32_t* out) {
    const Avx2Bilinear k;
    for (int j = 0; j < n; j += kBilinearBlockColumns) {
        const int m = std::min(kBilinearBlockColumns, n - j);
        if (m < 4) {
            bilinearRowSse2(upper, lower, wy, taps + j, m, out + j);
        } else {
            const Avx2Columns c(taps + j, m);
            rowAvx2(k, c, upper, lower, wy, out + j);
        }
    }
}

// Eight taps at a time, the same single-precision steps as the plain
// version (a multiply, then an add: never fused), then the four words of
// eight taps transposed into place.
__attribute__((target("avx2"))) void bilinearTapsAvx2(int from, int n, float step, float offset,
                                                      int size, BilinearTap* taps) {
    const __m256 vStep = _mm256_set1_ps(step), vOffset = _mm256_set1_ps(offset);
    const __m256 c256 = _mm256_set1_ps(256.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(256), zero = _mm256_setzero_si256();
    const __m256i lastFirst = _mm256_set1_epi32(size - 2), lastColumn = _mm256_set1_epi32(size - 1);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(from + k), lanes);
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(index), vStep), vOffset);
        const __m256i x0 = _mm256_cvttps_epi32(_mm256_floor_ps(f));
        const __m256i x1 = _mm256_add_epi32(x0, one);
        const __m256i w =
            _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(x1), f), c256));
        const __m256i before = _mm256_cmpgt_epi32(zero, x0);
        const __m256i past = _mm256_cmpgt_epi32(x1, lastColumn);  // x0 + 1 >= size
        __m256i first = _mm256_blendv_epi8(x0, lastFirst, past);
        __m256i second = _mm256_blendv_epi8(x1, lastColumn, past);
        __m256i weight = _mm256_blendv_epi8(w, zero, past);
        first = _mm256_blendv_epi8(first, zero, before);
        second = _mm256_blendv_epi8(second, one, before);
        weight = _mm256_blendv_epi8(weight, full, before);
        const __m256i pair =
            _mm256_or_si256(weight, _mm256_slli_epi32(_mm256_sub_epi32(full, weight), 16));
        // Rows first / second / weight / pair to one tap per 16 bytes.
        const __m256i fs0 = _mm256_unpacklo_epi32(first, second);
        const __m256i fs1 = _mm256_unpackhi_epi32(first, second);
        const __m256i wp0 = _mm256_unpacklo_epi32(weight, pair);
        const __m256i wp1 = _mm256_unpackhi_epi32(weight, pair);
        const __m256i t0 = _mm256_unpacklo_epi64(fs0, wp0), t1 = _mm256_unpackhi_epi64(fs0, wp0);
        const __m256i t2 = _mm256_unpacklo_epi64(fs1, wp1), t3 = _mm256_unpackhi_epi64(fs1, wp1);
        __m256i* out = reinterpret_cast<__m256i*>(taps + k);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(t0, t1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(t2, t3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(t0, t1, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(t2, t3, 0x31));
    }
    kernelBilinearTapsPortable(from + k, n - k, step, offset, size, taps + k);
}

bool haveAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

void kernelBilinearTaps(int from, int n, float step, float offset, int size, BilinearTap* taps) {
    if (size >= 2 && haveAvx2())
        bilinearTapsAvx2(from, n, step, offset, size, taps);
    else
        kernelBilinearTapsPortable(from, n, step, offset, size, taps);
}

void kernelBlendRow(uint32_t* d, const uint32_t* s, int n) {
    if (haveAvx2())
        blendRowAvx2(d, s, n);
    else
        blendRowSse2(d, s, n);
}

void kernelBilinearRow(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                       const BilinearTap* taps, int n, uint32_t* out, bool adjacent) {
    if (!adjacent)
        kernelBilinearRowPortable(upper, lower, wy, taps, n, out);
    else if (haveAvx2())
        bilinearRowAvx2(upper, lower, wy, taps, n, out);
    else
        bilinearRowSse2(upper, lower, wy, taps, n, out);
}

void kernelBilinearBlock(const uint8_t* src, size_t srcPitch, const BilinearTap* rows, int rowCount,
                         const BilinearTap* cols, int n, uint8_t* out, size_t outPitch,
                         bool adjacent) {
    if (!adjacent) {
        kernelBilinearBlockPortable(src, srcPitch, rows, rowCount, cols, n, out, outPitch);
    } else if (haveAvx2()) {
        bilinearBlockAvx2(src, srcPitch, rows, rowCount, cols, n, out, outPitch);
    } else {
        for (int i = 0; i < rowCount; ++i) {
            bilinearRowSse2(rowAt(src, srcPitch, rows[i].first),
                            rowAt(src, srcPitch, rows[i].second), rows[i].weight, cols, n,
                            rowAt(out, outPitch, i));
        }
    }
}

#else  // not x86

void kernelBilinearTaps(int from, int n, float step, float offset, int size, BilinearTap* taps) {
    kernelBilinearTapsPortable(from, n, step, offset, size, taps);
}

void kernelBlendRow(uint32_t* d, const uint32_t* s, int n) {
    kernelBlendRowPortable(d, s, n);
}

void kernelBilinearRow(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                       const BilinearTap* taps, int n, uint32_t* out, bool /*adjacent*/) {
    kernelBilinearRowPortable(upper, lower, wy, taps, n, out);
}

void kernelBilinearBlock(const uint8_t* src, size_t srcPitch, const BilinearTap* rows, int rowCount,
                         const BilinearTap* cols, int n, uint8_t* out, size_t outPitch,
                         bool /*adjacent*/) {
    kernelBilinearBlockPortable(src, srcPitch, rows, rowCount, cols, n, out, outPitch);
}

#endif
