// Pixel arithmetic shared by the library's drawing, copying and text files.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

/** The channel blend: every byte becomes d + ((s - d) * a) / 256, rounded
 *  down, two channels per multiply. d * (256 - a) + s * a never exceeds
 *  255 * 256, so each 16-bit lane holds its sum without touching the next. */
inline uint32_t pixBlend(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t na = 256 - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * na + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        ((((d >> 8) & 0x00FF00FFu) * na + ((s >> 8) & 0x00FF00FFu) * a)) & 0xFF00FF00u;
    return rb | ag;
}

/** Draws one pixel of a shape colour: alpha 255 exactly, below that blended. */
inline void pixPutColour(uint32_t* p, uint32_t colour, uint32_t alpha) {
    *p = alpha >= 255 ? colour : pixBlend(*p, colour, alpha);
}

/** Clips the inclusive span [lo, hi] to [0, limit - 1]; false when empty. */
inline bool pixClipSpan(int64_t& lo, int64_t& hi, int limit) {
    if (lo > hi) {
        const int64_t t = lo;
        lo = hi;
        hi = t;
    }
    if (lo < 0) lo = 0;
    if (hi > limit - 1) hi = limit - 1;
    return lo <= hi;
}

inline bool pixFrameUsable(const Frame* f) {
    return f && f->pixels && f->width > 0 && f->height > 0;
}

/** Bilinear mix of four pixels, all four channels: the left column weighs
 *  wl / 256 and the top row wt / 256 (both 0..256); (sum + 0x8000) / 65536. */
inline uint32_t pixBilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wl,
                            uint32_t wt) {
    const uint32_t wr = 256 - wl, wb = 256 - wt;
    // Across first: each 16-bit lane holds at most 255 * 256.
    const uint32_t topRb = (tl & 0x00FF00FFu) * wl + (tr & 0x00FF00FFu) * wr;
    const uint32_t topAg = ((tl >> 8) & 0x00FF00FFu) * wl + ((tr >> 8) & 0x00FF00FFu) * wr;
    const uint32_t botRb = (bl & 0x00FF00FFu) * wl + (br & 0x00FF00FFu) * wr;
    const uint32_t botAg = ((bl >> 8) & 0x00FF00FFu) * wl + ((br >> 8) & 0x00FF00FFu) * wr;
    // Then down, one channel per 32-bit lane of a 64-bit word.
    auto spread = [](uint32_t v) { return (uint64_t(v >> 16) << 32) | (v & 0xFFFFu); };
    const uint64_t round = 0x0000800000008000ull;
    const uint64_t rb = (spread(topRb) * wt + spread(botRb) * wb + round) >> 16;
    const uint64_t ag = (spread(topAg) * wt + spread(botAg) * wb + round) >> 16;
    return uint32_t((rb & 0xFF) | ((rb >> 16) & 0xFF0000u) | ((ag & 0xFF) << 8) |
                    ((ag >> 8) & 0xFF000000u));
}
