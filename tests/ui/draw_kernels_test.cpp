// The fast row kernels give the same bits as the plain ones, for every
// length (vector bodies and their tails) and every weight.
#include <gtest/gtest.h>

#include <vector>

#include "ui/draw_kernels.h"

namespace {

// Steps a linear congruential generator and stores the new state through the reference, so calls
// sharing one seed continue one sequence and each run sees the same numbers. Unsigned arithmetic
// wraps modulo 2^32. The low bits of such a generator repeat quickly, and the callers take small
// remainders, so the shift folds higher bits into them.
uint32_t next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 15);
}

}  // namespace

TEST(DrawKernels, BlendRowMatchesThePlainBlend) {
    uint32_t seed = 1;
    for (int n = 0; n <= 37; ++n) {
        // One spare pixel keeps data() pointing at a real element when n is 0. It starts as zero
        // in both outputs and is part of the comparison, so a write just past n shows as a
        // difference.
        std::vector<uint32_t> s(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            s[size_t(i)] = next(seed);
            d[size_t(i)] = next(seed);
            // Runs of transparent and opaque pixels, as icons have.
            if (i % 9 < 4) s[size_t(i)] &= 0x00FFFFFFu;
            // This comes after the clearing above, so where both apply the pixel ends opaque.
            // Pixel 0 is cleared and then made opaque, 1 to 3 are transparent, 4 to 6 keep their
            // random alpha and 7 is opaque.
            if (i % 7 == 0) s[size_t(i)] |= 0xFF000000u;
        }
        // The blend reads and writes the target row, so the copy has to be taken before either
        // kernel runs.
        std::vector<uint32_t> expected = d;
        kernelBlendRowPortable(expected.data(), s.data(), n);
        kernelBlendRow(d.data(), s.data(), n);
        EXPECT_EQ(d, expected) << n;
    }
}

TEST(DrawKernels, BilinearRowMatchesThePlainSampler) {
    uint32_t seed = 7;
    const int width = 40;
    std::vector<uint32_t> upper(width), lower(width);
    for (int x = 0; x < width; ++x) upper[size_t(x)] = next(seed), lower[size_t(x)] = next(seed);
    // Both ends of the 0 to 256 range, the values next to them, and the middle with its lower
    // neighbour.
    for (uint32_t wy : {0u, 1u, 127u, 128u, 255u, 256u}) {
        for (int n = 0; n <= 21; ++n) {
            std::vector<BilinearTap> taps(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) {
                // The remainder is 0 to 38, so first + 1 is at most 39, the last column of the
                // source rows.
                const int first = int(next(seed) % (width - 1));
                const uint32_t w = j % 5 == 0 ? 256 : j % 5 == 1 ? 0 : next(seed) % 257;
                // The pair holds the left weight in its low 16 bits and the right weight, 256
                // minus it, in the high 16. A weight of 64 gives 192 << 16 | 64, or 0x00C00040.
                taps[size_t(j)] = {first, first + 1, w, w | ((256 - w) << 16)};
            }
            std::vector<uint32_t> fast(static_cast<size_t>(n)), plain(static_cast<size_t>(n));
            kernelBilinearRow(upper.data(), lower.data(), wy, taps.data(), n, fast.data(), true);
            kernelBilinearRowPortable(upper.data(), lower.data(), wy, taps.data(), n, plain.data());
            EXPECT_EQ(fast, plain) << "wy " << wy << " n " << n;
        }
    }
}

// A whole block as scaling draws it: every width around the vector widths,
// one-pixel-wide and one-pixel-high sources, the edge taps (weight 256 at
// the first column, the last column alone) and a target wider than the
// block's rows, whose pixels past n must stay untouched.
TEST(DrawKernels, BilinearBlockMatchesThePlainSampler) {
    struct Case {
        int srcW, srcH, n, rows;
    };
    const Case cases[] = {{1, 1, 1, 1},        {1, 5, 7, 3},    {2, 1, 3, 2},    {2, 2, 4, 4},
                          {9, 7, 5, 6},        {40, 30, 8, 9},  {40, 30, 13, 2}, {248, 219, 75, 66},
                          {320, 240, 320, 11}, {600, 4, 512, 3}};
    uint32_t seed = 11;
    for (const Case& c : cases) {
        // Both pitches are wider than the pixels in use, so a kernel that stepped by width instead
        // of pitch would read or write the wrong row.
        const int pitchPixels = c.srcW + 3, outPitch = c.n + 5;
        std::vector<uint32_t> src(size_t(pitchPixels) * size_t(c.srcH));
        for (uint32_t& p : src) p = next(seed);
        // Builds a tap for position k of count. The order of the tests matters: a source of one
        // pixel has no neighbour, so both indices are 0, and with a count of 1 the k == 0 case
        // wins over the last one. The last tap has weight 0, which puts everything on its second
        // index, size - 1.
        auto tapOf = [&](int size, int k, int count) {
            BilinearTap t;
            if (size < 2) {
                t = {0, 0, 256, 0};
            } else if (k == 0) {
                t = {0, 1, 256, 0};
            } else if (k == count - 1) {
                t = {size - 2, size - 1, 0, 0};
            } else {
                // For a size of 2 the remainder is always 0, so the tap spans the only two pixels
                // there are.
                const int first = int(next(seed) % uint32_t(size - 1));
                t = {first, first + 1, next(seed) % 257, 0};
            }
            t.pair = t.weight | ((256 - t.weight) << 16);
            return t;
        };
        std::vector<BilinearTap> cols, rows;
        for (int j = 0; j < c.n; ++j) cols.push_back(tapOf(c.srcW, j, c.n));
        for (int i = 0; i < c.rows; ++i) rows.push_back(tapOf(c.srcH, i, c.rows));
        std::vector<uint32_t> fast(size_t(outPitch) * size_t(c.rows), 0x5A5A5A5Au);
        std::vector<uint32_t> plain = fast;
        const auto* s = reinterpret_cast<const uint8_t*>(src.data());
        // The last argument is false for the one-pixel-wide sources, whose taps name column 0
        // twice and have no column 1 to read.
        kernelBilinearBlock(s, size_t(pitchPixels) * 4, rows.data(), c.rows, cols.data(), c.n,
                            reinterpret_cast<uint8_t*>(fast.data()), size_t(outPitch) * 4,
                            c.srcW >= 2);
        kernelBilinearBlockPortable(s, size_t(pitchPixels) * 4, rows.data(), c.rows, cols.data(),
                                    c.n, reinterpret_cast<uint8_t*>(plain.data()),
                                    size_t(outPitch) * 4);
        EXPECT_EQ(fast, plain) << c.srcW << " x " << c.srcH << " to " << c.n << " x " << c.rows;
    }
}

// Taps for scale steps up and down, starts before the first column and
// spans past the last, lengths around the vector width, and sources one and
// two pixels wide.
TEST(DrawKernels, BilinearTapsMatchThePlainOnes) {
    struct Case {
        int from, n;
        float step, offset;
        int size;
    };
    const Case cases[] = {{0, 75, 247.0f / 75.0f, 0.0f, 248},
                          {0, 320, 319.0f / 320.0f, 0.0f, 320},
                          {-5, 20, 6.0f / 20.0f, 0.0f, 7},
                          {3, 17, 0.4f, 1.0f, 9},
                          {0, 8, 0.125f, 0.0f, 2},
                          {0, 9, 2.5f, 0.0f, 1},
                          {-3, 16, 1.0f, 0.25f, 10},
                          {0, 1, 1.0f, 0.0f, 3},
                          {2, 0, 1.0f, 0.0f, 3},
                          {0, 513, 8.0f / 513.0f, 0.0f, 9}};
    for (const Case& c : cases) {
        // The spare tap keeps data() valid for the case with n = 0, and the loop below does not
        // compare it.
        std::vector<BilinearTap> fast(size_t(c.n) + 1), plain(size_t(c.n) + 1);
        kernelBilinearTaps(c.from, c.n, c.step, c.offset, c.size, fast.data());
        kernelBilinearTapsPortable(c.from, c.n, c.step, c.offset, c.size, plain.data());
        for (int k = 0; k < c.n; ++k) {
            const BilinearTap &a = fast[size_t(k)], &b = plain[size_t(k)];
            EXPECT_TRUE(a.first == b.first && a.second == b.second && a.weight == b.weight &&
                        a.pair == b.pair)
                << "size " << c.size << " n " << c.n << " tap " << k;
        }
    }
}
