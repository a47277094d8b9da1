// The turned copy against a plain per-pixel turn written out here: every
// target pixel of the bounding box samples the source at its centre turned
// back, bilinearly, with the edge colour at alpha 0 beyond the image. The
// library's spans, rim and clear-pixel skips must give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pixlane/pixlane.h"

namespace {

uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 255;
}

uint32_t blendOver(uint32_t d, uint32_t s, uint32_t a) {
    if (a >= 255) return s;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
        out |= ((channel(d, sh) * (256 - a) + channel(s, sh) * a) >> 8) << sh;
    return out;
}

uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wl, uint32_t wt) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t top = channel(tl, sh) * wl + channel(tr, sh) * (256 - wl);
        const uint32_t bottom = channel(bl, sh) * wl + channel(br, sh) * (256 - wl);
        out |= ((top * wt + bottom * (256 - wt) + 0x8000) >> 16) << sh;
    }
    return out;
}

void referenceTurn(const Frame* src, Frame* dst, int x, int y, double degrees) {
    const double rad = degrees * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
    const double halfW = src->width * 0.5, halfH = src->height * 0.5;
    const double cx = x + halfW, cy = y + halfH;
    const double extentX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    const double extentY = std::fabs(s) * halfW + std::fabs(c) * halfH;
    const int64_t left = std::max<int64_t>(int64_t(std::floor(cx - extentX)), 0);
    const int64_t right = std::min<int64_t>(int64_t(std::ceil(cx + extentX)), dst->width - 1);
    const int64_t top = std::max<int64_t>(int64_t(std::floor(cy - extentY)), 0);
    const int64_t bottom = std::min<int64_t>(int64_t(std::ceil(cy + extentY)), dst->height - 1);
    auto fetch = [&](int64_t px, int64_t py) -> uint32_t {
        const int64_t qx = std::clamp<int64_t>(px, 0, src->width - 1);
        const int64_t qy = std::clamp<int64_t>(py, 0, src->height - 1);
        uint32_t p = frameRow(src, int(qy))[qx];
        if (src->format == kPixFormatVideo) p |= 0xFF000000u;
        return (qx != px || qy != py) ? p & 0x00FFFFFFu : p;
    };
    for (int64_t ty = top; ty <= bottom; ++ty) {
        for (int64_t tx = left; tx <= right; ++tx) {
            const double rx = tx + 0.5 - cx, ry = ty + 0.5 - cy;
            const double u = rx * c + ry * s + halfW - 0.5;
            const double v = -rx * s + ry * c + halfH - 0.5;
            if (u <= -1.0 || v <= -1.0 || u >= src->width || v >= src->height) continue;
            const double fu = std::floor(u), fv = std::floor(v);
            const int64_t u0 = int64_t(fu), v0 = int64_t(fv);
            const uint32_t p =
                bilinear(fetch(u0, v0), fetch(u0 + 1, v0), fetch(u0, v0 + 1), fetch(u0 + 1, v0 + 1),
                         256 - uint32_t((u - fu) * 256.0), 256 - uint32_t((v - fv) * 256.0));
            uint32_t* d = frameRow(dst, int(ty)) + tx;
            if (p >> 24) *d = blendOver(*d, p, p >> 24);
        }
    }
}

// Colours differ in every channel from pixel to pixel; alpha runs through
// clear, soft and solid, with a clear column and a clear corner, so that no
// turn or mirror of the image looks like another. A margin leaves that many
// clear rows and columns around the ink; `flat` paints the left half in two
// plain colours, one solid and one soft, as skins draw their hands.
Frame* patterned(int w, int h, int format, int margin = 0, bool flat = false) {
    Frame* f = lNewFrame(nullptr, w, h, format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t a = uint32_t((x * 97 + y * 57) % 256);
            if (x == 2 || (x >= w - 2 && y < 2)) a = 0;
            if (std::min({x, y, w - 1 - x, h - 1 - y}) < margin) a = 0;
            if ((x + y) % 5 == 0) a = 255;
            const uint32_t rgb = uint32_t(x * 31 + y * 7) << 16 | uint32_t(x * 5 + y * 41) << 8 |
                                 uint32_t((x * y * 13 + 90) & 255);
            frameRow(f, y)[x] = a << 24 | (rgb & 0xFFFFFFu);
            if (flat && a != 0 && x < w / 2)
                frameRow(f, y)[x] = y < h / 2 ? 0xFF3366AAu : 0x80CC8844u;
        }
    }
    return f;
}

Frame* background(int w, int h) {
    Frame* f = lNewFrame(nullptr, w, h, kPixFormatArgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            frameRow(f, y)[x] = 0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 11) << 8 | 0x55;
    }
    return f;
}

// The first differing pixel, or "" when the two turns agree.
std::string firstDifference(const Frame* src, int x, int y, double degrees, int dw, int dh) {
    Frame* ours = background(dw, dh);
    Frame* plain = background(dw, dh);
    std::string diff;
    if (lRotate(src, ours, x, y, degrees) != 1) diff = "refused";
    referenceTurn(src, plain, x, y, degrees);
    for (int ty = 0; ty < dh && diff.empty(); ++ty) {
        for (int tx = 0; tx < dw && diff.empty(); ++tx) {
            const uint32_t a = frameRow(ours, ty)[tx], b = frameRow(plain, ty)[tx];
            if (a != b) {
                char text[96];
                snprintf(text, sizeof text, "(%d, %d): %08X, plain %08X", tx, ty, a, b);
                diff = text;
            }
        }
    }
    lDeleteFrame(ours);
    lDeleteFrame(plain);
    return diff;
}

}  // namespace

TEST(RotateFast, EqualsThePlainTurnForEveryShapeAndPlacement) {
    struct Source {
        int w, h, format, margin;
        bool flat;
    } sources[] = {
        {7, 5, kPixFormatArgb, 0, false},   // small, asymmetric, with alpha
        {7, 5, kPixFormatVideo, 0, false},  // the same words, alpha byte read as padding
        {1, 6, kPixFormatArgb, 0, false},   // no inner pixels: all of it is rim
        {2, 2, kPixFormatArgb, 0, false},   // a single inner neighbourhood
        {11, 9, kPixFormatArgb, 3, false},  // ink only in the middle
        {11, 9, kPixFormatArgb, 5, false},  // all clear
        {12, 10, kPixFormatArgb, 1, true},  // plain areas
    };
    struct Place {
        int x, y;
    } places[] = {{8, 7}, {-4, -3}, {19, 17}};
    const double angles[] = {0.0, 30.0, 90.0, 135.0, 180.0, 270.0, 359.5};
    for (const Source& s : sources) {
        Frame* src = patterned(s.w, s.h, s.format, s.margin, s.flat);
        for (const Place& p : places) {
            for (double a : angles) {
                EXPECT_EQ(firstDifference(src, p.x, p.y, a, 24, 20), "")
                    << s.w << "x" << s.h << " format " << s.format << " margin " << s.margin
                    << (s.flat ? " flat" : "") << " at (" << p.x << ", " << p.y << ") turned " << a;
            }
        }
        lDeleteFrame(src);
    }
}

TEST(RotateFast, EqualsThePlainTurnAtAnyAngleOfALargerImage) {
    // Sweeps both directions past a full turn, and angles a hair off the
    // axes, where a row's entry and exit hang on the last bit of the sums.
    std::vector<double> angles = {1e-9,     -1e-12,    89.9999999, 90.0000001,
                                  179.9999, 270.00001, 360.0,      720.0};
    for (double a = -400.0; a < 400.0; a += 6.1) angles.push_back(a);
    Frame* src = patterned(31, 17, kPixFormatArgb);
    Frame* framed = patterned(31, 17, kPixFormatArgb, 4, true);
    for (double a : angles) {
        EXPECT_EQ(firstDifference(src, 12, 20, a, 56, 56), "") << "turned " << a;
        EXPECT_EQ(firstDifference(src, -9, 38, a, 56, 56), "") << "cut, turned " << a;
        EXPECT_EQ(firstDifference(framed, 12, 20, a, 56, 56), "")
            << "margin and plain areas, turned " << a;
    }
    // Runs of a few hundred pixels along a row, near level.
    Frame* wide = patterned(300, 6, kPixFormatArgb, 0, true);
    for (double a : {0.4, -1.5, 179.7, 360.5}) {
        EXPECT_EQ(firstDifference(wide, 8, 10, a, 320, 28), "") << "wide, turned " << a;
    }
    lDeleteFrame(wide);
    lDeleteFrame(framed);
    lDeleteFrame(src);
}
