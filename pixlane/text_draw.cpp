// Drawing laid-out text: glyph coverage composed onto a frame in the
// foreground colour, under the layers of the render effect.
#include <algorithm>
#include <cstring>

#include "pixlane/draw_pixel.h"
#include "pixlane/text_layout.h"

namespace {

// Coverage 0..255 times a colour's alpha, as a blend weight 0..256.
inline uint32_t weightOf(uint32_t coverage, uint32_t alpha) {
    const uint32_t a = (coverage * alpha + 127) / 255;
    return a + (a >> 7);
}

// Straight-alpha "over" for pictures that keep their own alpha (a text image
// on a transparent background): the colour is not darkened by the empty
// pixels underneath.
inline uint32_t composeOver(uint32_t d, uint32_t colour, uint32_t weight) {
    const uint32_t sa = weight > 255 ? 255 : weight;
    const uint32_t da = d >> 24;
    const uint32_t keep = da * (255 - sa);  // destination's share, scaled by 255
    const uint32_t outA255 = sa * 255 + keep;
    if (outA255 == 0) return 0;
    uint32_t out = ((outA255 + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t c = (sc * sa * 255 + dc * keep + outA255 / 2) / outA255;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

inline void putWeighted(uint32_t* p, uint32_t colour, uint32_t weight, bool over) {
    if (weight == 0) return;
    if (weight >= 256 && (colour >> 24) == 255) {
        *p = colour;
        return;
    }
    *p = over ? composeOver(*p, colour, weight) : pixBlend(*p, colour, weight > 256 ? 256 : weight);
}

void blitGlyph(Frame* frame, const FontFace* font, const PlacedGlyph& pg, const TextClip& clip,
               uint32_t colour, bool over) {
    const Glyph* g = pg.glyph;
    if (g->width == 0 || g->rows == 0) return;
    const int gx = pg.penX + g->left, gy = pg.lineTop + font->ascent - g->top;
    const int x0 = std::max(gx, clip.left), x1 = std::min(gx + g->width - 1, clip.right);
    const int y0 = std::max(gy, clip.top), y1 = std::min(gy + g->rows - 1, clip.bottom);
    if (x0 > x1 || y0 > y1) return;
    const uint32_t alpha = colour >> 24;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* cov = g->coverage.data() + size_t(y - gy) * g->width - gx;
        uint32_t* row = frameRow(frame, y);
        if (alpha == 255 && !over) {
            // The common case: an opaque colour onto a picture.
            for (int x = x0; x <= x1; ++x) {
                const uint32_t c = cov[x];
                if (c == 255)
                    row[x] = colour;
                else if (c)
                    row[x] = pixBlend(row[x], colour, c + (c >> 7));
            }
            continue;
        }
        for (int x = x0; x <= x1; ++x) {
            const uint32_t c = cov[x];
            if (c) putWeighted(row + x, colour, weightOf(c, alpha), over);
        }
    }
}

// Max over a (2r+1)-square, done as two passes of a running window.
void dilate(const uint8_t* in, uint8_t* out, uint8_t* tmp, int w, int h, int r) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = in + size_t(y) * w;
        uint8_t* t = tmp + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k)
                v = std::max(v, s[k]);
            t[x] = v;
        }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* o = out + size_t(y) * w;
        memset(o, 0, size_t(w));
        for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k) {
            const uint8_t* t = tmp + size_t(k) * w;
            for (int x = 0; x < w; ++x) o[x] = std::max(o[x], t[x]);
        }
    }
}

struct Region {
    int left, top, w, h;
};

// Composes one coverage layer of the region, shifted by (sx, sy), in colour.
void composeLayer(Frame* frame, const TextClip& clip, const Region& r, const uint8_t* layer, int sx,
                  int sy, uint32_t colour, bool over) {
    const uint32_t alpha = colour >> 24;
    if (alpha == 0) return;
    const int x0 = std::max(clip.left, r.left + sx),
              x1 = std::min(clip.right, r.left + r.w - 1 + sx);
    const int y0 = std::max(clip.top, r.top + sy), y1 = std::min(clip.bottom, r.top + r.h - 1 + sy);
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* cov = layer + size_t(y - sy - r.top) * r.w - (r.left + sx);
        uint32_t* row = frameRow(frame, y);
        for (int x = x0; x <= x1; ++x) {
            const uint32_t c = cov[x];
            if (c) putWeighted(row + x, colour, weightOf(c, alpha), over);
        }
    }
}

}  // namespace

void textDraw(TextState* state, const FontFace* font, Frame* frame, const TextBlock& block,
              const TextClip& clip, const TextPaint& paint) {
    if (clip.left > clip.right || clip.top > clip.bottom) return;
    if (paint.effect != kPixEffectShade && paint.effect != kPixEffectHalo) {
        for (const PlacedGlyph& pg : block.glyphs)
            blitGlyph(frame, font, pg, clip, paint.colour, paint.over);
        return;
    }
    // The effects work on the block's coverage as one picture, so that the
    // halo of one letter never covers its neighbour.
    const int reach = 2;
    Region r;
    r.left = std::max(block.left, clip.left - reach);
    r.top = std::max(block.top, clip.top - reach);
    const int right = std::min(block.right, clip.right + reach);
    const int bottom = std::min(block.bottom, clip.bottom + reach);
    r.w = right - r.left + 1;
    r.h = bottom - r.top + 1;
    if (r.w <= 0 || r.h <= 0) return;
    const size_t area = size_t(r.w) * r.h;
    std::vector<uint8_t>& buf = state->masks;
    buf.assign(area * 4, 0);
    uint8_t* mask = buf.data();
    for (const PlacedGlyph& pg : block.glyphs) {
        const Glyph* g = pg.glyph;
        const int gx = pg.penX + g->left - r.left, gy = pg.lineTop + font->ascent - g->top - r.top;
        for (int y = std::max(0, -gy); y < g->rows && gy + y < r.h; ++y) {
            const uint8_t* cov = g->coverage.data() + size_t(y) * g->width;
            uint8_t* m = mask + size_t(gy + y) * r.w + gx;
            for (int x = std::max(0, -gx); x < g->width && gx + x < r.w; ++x) {
                m[x] = std::max(m[x], cov[x]);
            }
        }
    }
    const uint32_t* attr = paint.attributes;
    if (paint.effect == kPixEffectShade) {
        composeLayer(frame, clip, r, mask, 1, 1, attr[0], paint.over);
    } else {
        uint8_t* outline = mask + area;
        uint8_t* glow = mask + 2 * area;
        uint8_t* tmp = mask + 3 * area;
        dilate(mask, outline, tmp, r.w, r.h, 1);
        dilate(mask, glow, tmp, r.w, r.h, 2);
        // The glow fades to half strength at its outer ring.
        for (size_t i = 0; i < area; ++i) glow[i] = std::max<uint8_t>(outline[i], glow[i] / 2);
        composeLayer(frame, clip, r, glow, 0, 0, attr[0], paint.over);
        composeLayer(frame, clip, r, outline, 0, 0, attr[1], paint.over);
    }
    composeLayer(frame, clip, r, mask, 0, 0, paint.colour, paint.over);
}
