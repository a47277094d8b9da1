// Stack Blur against its definition, and the drop shadow made with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// Stack Blur by its definition: along rows, then columns, each channel the
// sum of the pixels within the radius weighted r + 1 - distance (edge pixels
// repeated), divided by (r + 1)^2 and rounded down.
void referenceBlur(std::vector<uint32_t>& px, int w, int h, int r) {
    auto pass = [&](bool rows) {
        std::vector<uint32_t> out(px.size());
        const int lines = rows ? h : w, len = rows ? w : h;
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < len; ++i) {
                uint32_t result = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    long sum = 0;
                    for (int k = -r; k <= r; ++k) {
                        const int j = std::clamp(i + k, 0, len - 1);
                        const uint32_t p = rows ? px[size_t(l) * w + j] : px[size_t(j) * w + l];
                        sum += long((p >> shift) & 255) * (r + 1 - std::abs(k));
                    }
                    result |= uint32_t(sum / ((r + 1) * (r + 1))) << shift;
                }
                (rows ? out[size_t(l) * w + i] : out[size_t(i) * w + l]) = result;
            }
        }
        px = out;
    };
    pass(true);
    pass(false);
}

Frame* noise(int w, int h, unsigned seed) {
    Frame* f = lNewFrame(nullptr, w, h, kPixFormatArgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            frameRow(f, y)[x] = seed ^ (seed >> 13);
        }
    }
    return f;
}

}  // namespace

TEST(StackBlur, MatchesTheDefinitionForSmallAndLargeRadii) {
    for (int r : {1, 2, 3, 8, 20}) {
        Frame* f = noise(13, 7, unsigned(r));
        std::vector<uint32_t> expected(f->bufferLength / 4);
        memcpy(expected.data(), f->pixels, f->bufferLength);
        referenceBlur(expected, 13, 7, r);
        stackBlur(f, r);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 13; ++x) {
                ASSERT_EQ(frameRow(f, y)[x], expected[size_t(y) * 13 + x])
                    << "radius " << r << " at " << x << "," << y;
            }
        }
        lDeleteFrame(f);
    }
}

TEST(StackBlur, NoRadiusOrAFlatPictureChangesNothing) {
    Frame* f = noise(5, 4, 7);
    Frame* copy = lCloneFrame(f);
    stackBlur(f, 0);
    stackBlur(f, -3);
    EXPECT_EQ(memcmp(f->pixels, copy->pixels, f->bufferLength), 0);
    frameFill(f, 0x80402010u);
    stackBlur(f, 6);
    EXPECT_EQ(frameMask(f, 0x80402010u), ".....\n.....\n.....\n.....\n");
    stackBlur(nullptr, 3);
    lDeleteFrame(copy);
    lDeleteFrame(f);
}

TEST(DropShadow, ShadowFallsBehindTheImageOnTheOffsetSide) {
    Frame* icon = lNewFrame(nullptr, 4, 4, kPixFormatArgb);
    frameFill(icon, 0xFFFF0000u);
    Frame* dst = lNewFrame(nullptr, 24, 24, kPixFormatArgb);
    frameFill(dst, 0xFFFFFFFFu);
    drawDropShadow(icon, dst, 6, 6, 0xFF000000u, 2, 3, 3);
    // The image itself on top (opaque, so within the blend's truncation).
    for (int y = 6; y < 10; ++y) {
        for (int x = 6; x < 10; ++x) {
            const uint32_t p = frameRow(dst, y)[x];
            EXPECT_GE((p >> 16) & 255, 254u);
            EXPECT_LE(p & 0xFFFF, 0x0101u);
        }
    }
    // Darker down and right, untouched up and left and beyond the blur.
    EXPECT_LT(frameRow(dst, 11)[11] & 0xFF, 0xC0u);
    EXPECT_LT(frameRow(dst, 11)[7] & 0xFF, 0xFFu);
    EXPECT_EQ(frameRow(dst, 5)[5], 0xFFFFFFFFu);
    EXPECT_EQ(frameRow(dst, 16)[16], 0xFFFFFFFFu);
    // Off the frame's edges: clipped, no harm.
    drawDropShadow(icon, dst, -3, 22, 0xFF000000u, 8, 5, 5);
    drawDropShadow(nullptr, dst, 0, 0, 0, 2, 1, 1);
    lDeleteFrame(icon);
    lDeleteFrame(dst);
}
