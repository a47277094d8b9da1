// The fast row kernels give the same bits as the plain ones, for every
// length (vector bodies and their tails) and every weight.
#include <gtest/gtest.h>

#include <vector>

#include "ui/draw_kernels.h"

namespace {

// Feeds the same pseudo-random pixels to each fast row kernel and its portable counterpart and
// requires equal output. The seed is passed by reference and advances on each call, so a fixed
// start repeats the same data, and an added draw changes what follows. Lengths start at zero to
// cover empty rows.
uint32_t next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 15);
}

}  // namespace

TEST(DrawKernels, BlendRowMatchesThePlainBlend) {
    uint32_t seed = 1;
    for (int n = 0; n <= 37; ++n) {
        // The spare zero pixel past n is compared too, so a fast kernel that changes it fails the
        // test.
        std::vector<uint32_t> s(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            s[size_t(i)] = next(seed);
            d[size_t(i)] = next(seed);
            // Runs of transparent and opaque pixels, as icons have.
            if (i % 9 < 4) s[size_t(i)] &= 0x00FFFFFFu;
            if (i % 7 == 0) s[size_t(i)] |= 0xFF000000u;
        }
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
    for (uint32_t wy : {0u, 1u, 127u, 128u, 255u, 256u}) {
        for (int n = 0; n <= 21; ++n) {
            std::vector<BilinearTap> taps(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) {
                // Stays within 0 .. 38, so first + 1 is at most 39, the last pixel of the rows.
                const int first = int(next(seed) % (width - 1));
                const uint32_t w = j % 5 == 0 ? 256 : j % 5 == 1 ? 0 : next(seed) % 257;
                // The last field packs two weights that add up to 256: w = 64 gives 0x00C00040.
                taps[size_t(j)] = {first, first + 1, w, w | ((256 - w) << 16)};
            }
            std::vector<uint32_t> fast(static_cast<size_t>(n)), plain(static_cast<size_t>(n));
            kernelBilinearRow(upper.data(), lower.data(), wy, taps.data(), n, fast.data(), true);
            kernelBilinearRowPortable(upper.data(), lower.data(), wy, taps.data(), n, plain.data());
            EXPECT_EQ(fast, plain) << "wy " << wy << " n " << n;
        }
    }
}
