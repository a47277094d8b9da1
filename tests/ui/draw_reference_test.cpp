// A small frame drawn with the software primitives, held to a reference
// picture: any change in their arithmetic shows as a difference.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "ui/draw.h"

TEST(DrawReference, PrimitivesOnASmallFrame) {
    Frame* f = lNewFrame(nullptr, 64, 48, kPixFormatArgb);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            frameRow(f, y)[x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x30;
    }
    // A translucent disc with a drop shadow.
    Frame* disc = lNewFrame(nullptr, 12, 12, kPixFormatArgb);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int d = (x * 2 - 11) * (x * 2 - 11) + (y * 2 - 11) * (y * 2 - 11);
            frameRow(disc, y)[x] = d < 100 ? 0xE0F0D020u : d < 130 ? 0x60F0D020u : 0u;
        }
    }
    drawDropShadow(disc, f, 3, 3, 0xFF000000u, 3, 2, 2);
    // Artwork scaled down and faded, then a softened and a darkened strip.
    Frame* art = lNewFrame(nullptr, 9, 7, kPixFormatArgb);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) frameRow(art, y)[x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF2040C0u;
    }
    scaleArea(art, f, 0, 0, 8, 6, 22, 2, 17, 13);
    blendScaledFaded(art, f, 0, 0, 8, 6, 42, 2, 20, 16, 0.6);
    scaleFrame(art, f, 2, 24, 2.5f);
    smearRect(f, 28, 22, 60, 34, 2);
    darkenRect(f, 28, 38, 60, 44);
    EXPECT_TRUE(matchesGolden(f, "ui_primitives"));
    lDeleteFrame(art);
    lDeleteFrame(disc);
    lDeleteFrame(f);
}
