#include "scenes/sprites.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr int kFixedOne = 1 << 16;
constexpr int kMaxTexels = 256;  // texel columns are noted in bytes
constexpr int kSpan = 256;       // pixels of a sprite's row taken at a time

// The first pixel whose centre lies at or beyond `edge`: a pixel belongs to
// a square when its centre lies inside, the right and top edges excluded.
int firstPixelFrom(float edge) {
    // Rounding up by hand: std::ceil is a library call without SSE4.1.
    const float x = std::min(std::max(edge - 0.5f, -1e7f), 1e7f);
    const int down = static_cast<int>(x);  // towards zero
    return down + (x > static_cast<float>(down) ? 1 : 0);
}

int clampTo(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// Where the texture coordinate at the centre of pixel `first` falls, in
// texels as 16.16 fixed point, and how far it moves a pixel.
struct TexelWalk {
    int32_t start, step;
};

TexelWalk texelWalk(const SpriteTexture* t, float from, float to, int first) {
    const float perPixel = (t->high - t->low) / (to - from);
    const float start = t->low + (static_cast<float>(first) + 0.5f - from) * perPixel;
    return {static_cast<int32_t>(start * static_cast<float>(t->size * kFixedOne)),
            static_cast<int32_t>(perPixel * static_cast<float>(t->size * kFixedOne))};
}

// texel x scale / 255, rounded, for values up to 255 each.
inline uint32_t tinted(uint32_t texel, uint32_t scale) {
    const uint32_t t = texel * scale + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t addSaturated(uint32_t pixel, uint32_t texel, const uint16_t scale[4]) {
    uint32_t b = (pixel & 0xFFu) + tinted(texel, scale[0]);
    uint32_t g = (pixel >> 8 & 0xFFu) + tinted(texel, scale[1]);
    uint32_t r = (pixel >> 16 & 0xFFu) + tinted(texel, scale[2]);
    r = r > 0xFFu ? 0xFFu : r;
    g = g > 0xFFu ? 0xFFu : g;
    b = b > 0xFFu ? 0xFFu : b;
    return (pixel & 0xFF000000u) | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Adds four pixels' texels, tinted by the sprite's scales, to four pixels.
inline void addFour(uint32_t* pixels, uint32_t texels, __m128i scale) {
    const __m128i zero = _mm_setzero_si128();
    __m128i spread = _mm_cvtsi32_si128(static_cast<int>(texels));
    spread = _mm_unpacklo_epi8(spread, spread);
    spread = _mm_unpacklo_epi16(spread, spread);  // each texel in its pixel's four bytes
    const __m128i bias = _mm_set1_epi16(128);
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(spread, zero), scale), bias);
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(spread, zero), scale), bias);
    low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
    high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
    __m128i* at = reinterpret_cast<__m128i*>(pixels);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), _mm_packus_epi16(low, high)));
}
#endif

// Adds a row's texels: `groups` words of four, then `count` more one by one.
inline void addLine(uint32_t* row, const uint32_t* words, int groups, const uint8_t* tail,
                    int count, const uint16_t scale[4]) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i tint =
        _mm_set_epi16(0, static_cast<short>(scale[2]), static_cast<short>(scale[1]),
                      static_cast<short>(scale[0]), 0, static_cast<short>(scale[2]),
                      static_cast<short>(scale[1]), static_cast<short>(scale[0]));
    for (int g = 0; g < groups; ++g, x += 4) {
        if (words[g] != 0) addFour(row + x, words[g], tint);
    }
#else
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < 4; ++k, ++x) {
            const uint32_t texel = words[g] >> (8 * k) & 0xFFu;
            if (texel != 0) row[x] = addSaturated(row[x], texel, scale);
        }
    }
#endif
    for (int i = 0; i < count; ++i, ++x) {
        if (tail[i] != 0) row[x] = addSaturated(row[x], tail[i], scale);
    }
}
// Adds the sprites' pixels in columns `left` to `right` - 1 and rows `low`
// to `high` - 1 (y up).
void addRectangle(const Sprite* sprites, int count, const SpriteTexture* texture,
                  const SpriteDepths* depths, Frame* frame, int left, int right, int low,
                  int high) {
    if (sprites == nullptr || texture == nullptr || texture->texels == nullptr ||
        texture->size <= 0 || texture->size > kMaxTexels || frame == nullptr ||
        frame->pixels == nullptr)
        return;
    const int width = frame->width, height = frame->height;
    const int rowLow = clampTo(low, 0, height), rowHigh = clampTo(high, rowLow, height);
    const int columnLow = clampTo(left, 0, width), columnHigh = clampTo(right, columnLow, width);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(frame->pixels);
    const int last = texture->size - 1;
    const bool haveDepths = depths != nullptr && (depths->depth != nullptr || depths->hideAll) &&
                            depths->width > 0 && depths->height > 0;
    for (int n = 0; n < count; ++n) {
        const Sprite& s = sprites[n];
        if (!(s.right > s.left) || !(s.top > s.bottom)) continue;
        // Out of the band: the first row from the bottom at or past the band's
        // top, or the first from the top at or below its bottom.
        if (s.bottom > static_cast<float>(rowHigh) - 0.5f ||
            s.top <= static_cast<float>(rowLow) + 0.5f)
            continue;
        // The texels are walked from the sprite's first pixel in the frame
        // wherever the columns start, as with the rows below.
        const int x0 = clampTo(firstPixelFrom(s.left), 0, width);
        const int x1 = clampTo(firstPixelFrom(s.right), 0, width);
        const int columnFirst = std::max(x0, columnLow), columnEnd = std::min(x1, columnHigh);
        // The rows walk the texture from the sprite's first row in the frame
        // wherever the band starts, so that bands give the texels one call
        // would.
        const int firstRow = clampTo(firstPixelFrom(s.bottom), 0, height);
        const int y0 = clampTo(firstRow, rowLow, rowHigh);
        const int y1 = clampTo(firstPixelFrom(s.top), rowLow, rowHigh);
        if (columnFirst >= columnEnd || y0 >= y1) continue;
        const TexelWalk across = texelWalk(texture, s.left, s.right, x0);
        const TexelWalk up = texelWalk(texture, s.bottom, s.top, firstRow);
        for (int from = columnFirst; from < columnEnd; from += kSpan) {
            const int to = from + kSpan < columnEnd ? from + kSpan : columnEnd;
            const int span = to - from;
            uint8_t columns[kSpan + 3];
            int32_t u = across.start + (from - x0) * across.step;
            for (int i = 0; i < span; ++i, u += across.step)
                columns[i] = static_cast<uint8_t>(clampTo(u >> 16, 0, last));
            // Whole groups of four where the row has room for them: the
            // pixels past the sprite get nothing added.
            const int groups = from + (span + 3) / 4 * 4 <= width ? (span + 3) / 4 : span / 4;
            for (int i = span; i < groups * 4; ++i) columns[i] = 0;
            const uint32_t lastMask = span % 4 == 0 ? ~0u : (1u << (8 * (span % 4))) - 1;
            int32_t v = up.start + (y0 - firstRow) * up.step;
            for (int y = y0; y < y1; ++y, v += up.step) {
                const uint8_t* texels = texture->texels + clampTo(v >> 16, 0, last) * texture->size;
                // Four texels a word, built in registers.
                uint32_t words[kSpan / 4];
                for (int g = 0; g < groups; ++g) {
                    const uint8_t* c = columns + 4 * g;
                    words[g] = uint32_t(texels[c[0]]) | uint32_t(texels[c[1]]) << 8 |
                               uint32_t(texels[c[2]]) << 16 | uint32_t(texels[c[3]]) << 24;
                }
                if (groups * 4 > span) words[groups - 1] &= lastMask;
                uint8_t tail[4] = {};
                for (int i = groups * 4; i < span; ++i) tail[i - groups * 4] = texels[columns[i]];
                if (haveDepths && y >= depths->y && y < depths->y + depths->height) {
                    const uint16_t* near =
                        depths->hideAll
                            ? nullptr
                            : depths->depth + static_cast<size_t>(y - depths->y) * depths->width;
                    const int a = std::max(from, depths->x);
                    const int b = std::min(to, depths->x + depths->width);
                    for (int x = a; x < b; ++x) {
                        if (near != nullptr && s.depth <= near[x - depths->x]) continue;
                        const int i = x - from;
                        if (i < groups * 4)
                            words[i / 4] &= ~(0xFFu << (8 * (i % 4)));
                        else
                            tail[i - groups * 4] = 0;
                    }
                }
                uint32_t* row = pixels + static_cast<size_t>(height - 1 - y) * width + from;
                addLine(row, words, groups, tail, span - groups * 4, s.scale);
            }
        }
    }
}
}  // namespace

void spriteScale(Sprite* sprite, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // A texel of full luminance adds colour x alpha / 255 to the pixel; the
    // scales are in the order of the pixel's bytes in memory, alpha last.
    sprite->scale[0] = static_cast<uint16_t>(tinted(b, a));
    sprite->scale[1] = static_cast<uint16_t>(tinted(g, a));
    sprite->scale[2] = static_cast<uint16_t>(tinted(r, a));
    sprite->scale[3] = 0;
}

void spritesAdd(const Sprite* sprites, int count, const SpriteTexture* texture,
                const SpriteDepths* depths, Frame* frame) {
    if (frame != nullptr) spritesAddRows(sprites, count, texture, depths, frame, 0, frame->height);
}

void spritesAddRows(const Sprite* sprites, int count, const SpriteTexture* texture,
                    const SpriteDepths* depths, Frame* frame, int low, int high) {
    if (frame != nullptr)
        addRectangle(sprites, count, texture, depths, frame, 0, frame->width, low, high);
}

void spritesAddWithin(const Sprite* sprites, int count, const SpriteTexture* texture,
                      const SpriteDepths* depths, Frame* frame) {
    if (frame == nullptr || depths == nullptr || depths->width <= 0 || depths->height <= 0) return;
    addRectangle(sprites, count, texture, depths, frame, depths->x, depths->x + depths->width,
                 depths->y, depths->y + depths->height);
}

bool spritesAddLayer(Frame* frame, Frame* layer) {
    if (frame == nullptr || layer == nullptr || frame->pixels == nullptr ||
        layer->pixels == nullptr || frame->width != layer->width ||
        frame->height != layer->height || frame->pitch != layer->pitch || frame->height <= 0)
        return false;
    for (int y = 0; y < frame->height; ++y) {
        uint8_t* to = frame->pixels + static_cast<size_t>(y) * frame->pitch;
        uint8_t* from = layer->pixels + static_cast<size_t>(y) * layer->pitch;
        const int bytes = frame->width * 4;
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= bytes; i += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(to + i);
            __m128i* add = reinterpret_cast<__m128i*>(from + i);
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), _mm_loadu_si128(add)));
            _mm_storeu_si128(add, zero);
        }
#endif
        for (; i < bytes; ++i) {
            const int sum = to[i] + from[i];
            to[i] = static_cast<uint8_t>(sum > 0xFF ? 0xFF : sum);
            from[i] = 0;
        }
    }
    return true;
}
