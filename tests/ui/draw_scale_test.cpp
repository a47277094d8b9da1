// Bilinear scaling: the weights and their rounding, the edge clamp, the
// faded blend and its copy shortcut, clipping.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// A row of black then white, opaque.
Frame* blackWhite() {
    Frame* f = lNewFrame(nullptr, 2, 1, kPixFormatArgb);
    frameRow(f, 0)[0] = 0xFF000000u;
    frameRow(f, 0)[1] = 0xFFFFFFFFu;
    return f;
}

uint32_t blue(const Frame* f, int x, int y = 0) {
    return frameRow(f, y)[x] & 0xFF;
}

}  // namespace

TEST(ScaleArea, WeightsAreQuartersRoundedAndTheLastColumnClamps) {
    Frame* src = blackWhite();
    struct Case {
        int sw, dw;
        uint32_t expected[4];
    } cases[] = {
        // Step 1/4: left weights 256, 192, 128, 64 -> (255 * right * 256 + 0x8000) >> 16.
        {1, 4, {0, 64, 128, 191}},
        // Step 2/3: 0.667 gives left weight 85; 1.333 lies past the last column.
        {2, 3, {0, 170, 255, 0}},
    };
    for (const Case& c : cases) {
        Frame* dst = lNewFrame(nullptr, 4, 1, kPixFormatArgb);
        scaleArea(src, dst, 0, 0, c.sw, 0, 0, 0, c.dw, 1);
        for (int j = 0; j < c.dw; ++j) {
            EXPECT_EQ(blue(dst, j), c.expected[j]) << "sw " << c.sw << " column " << j;
            EXPECT_EQ(frameRow(dst, 0)[j] >> 24, 255u);
        }
        lDeleteFrame(dst);
    }
    lDeleteFrame(src);
}

TEST(ScaleArea, RowsBlendLikeColumnsAndClippingKeepsTheVisiblePixels) {
    Frame* src = lNewFrame(nullptr, 1, 2, kPixFormatArgb);
    frameRow(src, 0)[0] = 0x00000000u;
    frameRow(src, 1)[0] = 0xFFFFFFFFu;
    Frame* dst = lNewFrame(nullptr, 1, 4, kPixFormatArgb);
    scaleArea(src, dst, 0, 0, 0, 1, 0, 0, 1, 4);
    const uint32_t expected[4] = {0x00000000u, 0x40404040u, 0x80808080u, 0xBFBFBFBFu};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frameRow(dst, i)[0], expected[i]) << i;  // alpha too
    lDeleteFrame(dst);

    // The same scaling into a small frame and a large one agree where both draw.
    Frame* art = lNewFrame(nullptr, 7, 5, kPixFormatArgb);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            frameRow(art, y)[x] = 0xFF000000u | uint32_t(x * 37) << 16 | uint32_t(y * 61);
    }
    Frame* big = lNewFrame(nullptr, 30, 30, kPixFormatArgb);
    Frame* small = lNewFrame(nullptr, 8, 8, kPixFormatArgb);
    scaleArea(art, big, 0, 0, 6, 4, 5, 5, 20, 17);
    scaleArea(art, small, 0, 0, 6, 4, -5, -5, 20, 17);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(frameRow(small, y)[x], frameRow(big, y + 10)[x + 10]);
    }
    lDeleteFrame(art);
    lDeleteFrame(big);
    lDeleteFrame(small);
    lDeleteFrame(src);
}

TEST(BlendScaledFaded, FadesColourAndAlphaThenBlends) {
    Frame* white = lNewFrame(nullptr, 2, 2, kPixFormatArgb);
    frameFill(white, 0xFFFFFFFFu);
    Frame* dst = lNewFrame(nullptr, 3, 3, kPixFormatArgb);
    frameFill(dst, 0xFF000000u);
    blendScaledFaded(white, dst, 0, 0, 1, 1, -1, 1, 3, 3, 0.5);
    // Colour int(255 * 0.5) = 127, alpha int(255 * 0.65) = 165, blended
    // onto black: 127 * 165 / 256 = 81 and 255 + (165 - 255) * 165 / 256 = 196.
    EXPECT_EQ(frameRow(dst, 1)[0], 0xC4515151u);
    EXPECT_EQ(frameRow(dst, 0)[0], 0xFF000000u);  // above the target rectangle
    lDeleteFrame(dst);
    lDeleteFrame(white);
}

TEST(BlendScaledFaded, AtNearlyFullFadeCopiesTheSourceUnscaled) {
    Frame* src = lNewFrame(nullptr, 2, 2, kPixFormatArgb);
    frameFill(src, 0x10203040u);  // translucent: a blend would change it
    for (double fade : {0.96, 1.0, 3.0}) {
        Frame* dst = lNewFrame(nullptr, 5, 5, kPixFormatArgb);
        frameFill(dst, 0xFF000000u);
        blendScaledFaded(src, dst, 0, 0, 1, 1, 1, 2, 4, 3, fade);
        EXPECT_EQ(frameMask(dst, 0xFF000000u), ".....\n.....\n.##..\n.##..\n.....\n") << fade;
        EXPECT_EQ(frameRow(dst, 2)[1], 0x10203040u);
        lDeleteFrame(dst);
    }
    lDeleteFrame(src);
}

TEST(ScaleFrame, TargetSizeIsTheFactorTimesTheSource) {
    Frame* src = blackWhite();
    Frame* dst = lNewFrame(nullptr, 6, 3, kPixFormatArgb);
    scaleFrame(src, dst, 1, 0, 2.0f);
    // 4 x 2 target, step 0.5: 0, 128, then the clamped last column twice.
    const uint32_t expected[4] = {0, 128, 255, 255};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(blue(dst, 1 + j, 0), expected[j]) << j;
        EXPECT_EQ(blue(dst, 1 + j, 1), expected[j]) << j;
    }
    EXPECT_EQ(frameMask(dst, 0u), ".####.\n.####.\n......\n");
    scaleFrame(src, dst, 0, 0, 0.1f);  // nothing at all to draw
    scaleFrame(src, dst, 4, 2, 8.0f);  // mostly outside: clipped
    lDeleteFrame(dst);
    lDeleteFrame(src);
}
