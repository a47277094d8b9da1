/*
 * Enlarges a square one-channel texture by a whole factor, blending in double precision.
 * texelsMagnify visits the output row by row, finds the four input texels around each new centre
 * and weights them by distance. It fetches them through texelAt, which alone decides what a
 * coordinate outside the input yields, so the blend needs no edge cases of its own.
 */
#include "scenes/texels.h"

#include <cmath>

namespace {
int texelAt(const uint8_t* in, int size, TexelEdge edge, int x, int y) {
    if (edge == kTexelRepeat) {
        // The remainder keeps the sign of its left operand: with size 4, -1 % 4 is -1, and adding
        // 4 before the second remainder gives 3.
        x = ((x % size) + size) % size;
        y = ((y % size) + size) % size;
    } else if (x < 0 || y < 0 || x >= size || y >= size) {
        return 0;
    }
    return in[y * size + x];
}
}  // namespace

void texelsMagnify(const uint8_t* in, int size, int factor, TexelEdge edge, uint8_t* out) {
    const int outSize = size * factor;
    for (int j = 0; j < outSize; ++j) {
        // The new texel's centre in texels of the original, measured from the
        // centre of its first texel, as linear filtering places its samples.
        const double v = (j + 0.5) / factor - 0.5;
        // floor, not a bare cast: at factor 2 the first v is -0.25, which must give row -1 and
        // weight 0.75, where a cast would give row 0 and a negative weight.
        const int y0 = static_cast<int>(std::floor(v));
        const double b = v - y0;
        for (int i = 0; i < outSize; ++i) {
            const double u = (i + 0.5) / factor - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const double a = u - x0;
            const double top =
                (1 - a) * texelAt(in, size, edge, x0, y0) + a * texelAt(in, size, edge, x0 + 1, y0);
            const double bottom = (1 - a) * texelAt(in, size, edge, x0, y0 + 1) +
                                  a * texelAt(in, size, edge, x0 + 1, y0 + 1);
            // The weights sum to one, so the blend stays within 0 to 255 and the added 0.5 turns
            // the cast's truncation into rounding.
            out[j * outSize + i] = static_cast<uint8_t>((1 - b) * top + b * bottom + 0.5);
        }
    }
}
