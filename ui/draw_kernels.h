// The inner rows of the blend and of the bilinear sampler. On x86-64 they
// run on SSE2 or AVX2 (chosen once at run time); every version gives the
// same bits as the plain one, so the arithmetic of ui/draw.h holds on every
// machine.
#pragma once

#include <cstddef>
#include <cstdint>

/** One target column of a bilinear row: the source columns `first` and
 *  `second` (second == first + 1 whenever the source is 2 or more wide) and
 *  the first one's weight 0..256; `pair` is weight | (256 - weight) << 16. */
struct BilinearTap {
    int32_t first, second;
    uint32_t weight, pair;
};

/** The taps of n target positions p(k) = float(from + k) * step + offset
 *  over a source `size` wide: the neighbours of p(k) and the first one's
 *  weight int((x0 + 1 - p) * 256), single precision. At the last column the
 *  sample is that column; positions before the first column read the first. */
void kernelBilinearTaps(int from, int n, float step, float offset, int size, BilinearTap* taps);

/** d[i] = channel blend of d[i] with s[i] by s[i]'s alpha, for n pixels. */
void kernelBlendRow(uint32_t* d, const uint32_t* s, int n);
/** out[j] = bilinear sample of the rows `upper` / `lower` (top weight wy) at
 *  taps[j], for n pixels. `adjacent` says second == first + 1 for all. */
void kernelBilinearRow(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                       const BilinearTap* taps, int n, uint32_t* out, bool adjacent);

/** The most target columns one kernelBilinearBlock call takes. */
constexpr int kBilinearBlockColumns = 512;
/** A block of bilinear samples: target row i (out + i * outPitch bytes) is
 *  kernelBilinearRow of the source rows rows[i].first / rows[i].second
 *  (src + row * srcPitch bytes) with top weight rows[i].weight, at cols[0..n),
 *  n <= kBilinearBlockColumns. The column set-up is paid once per block, not
 *  once per row. */
void kernelBilinearBlock(const uint8_t* src, size_t srcPitch, const BilinearTap* rows, int rowCount,
                         const BilinearTap* cols, int n, uint8_t* out, size_t outPitch,
                         bool adjacent);

// The plain versions, which the tests hold the fast ones to.
void kernelBilinearTapsPortable(int from, int n, float step, float offset, int size,
                                BilinearTap* taps);
void kernelBlendRowPortable(uint32_t* d, const uint32_t* s, int n);
void kernelBilinearRowPortable(const uint32_t* upper, const uint32_t* lower, uint32_t wy,
                               const BilinearTap* taps, int n, uint32_t* out);
void kernelBilinearBlockPortable(const uint8_t* src, size_t srcPitch, const BilinearTap* rows,
                                 int rowCount, const BilinearTap* cols, int n, uint8_t* out,
                                 size_t outPitch);
