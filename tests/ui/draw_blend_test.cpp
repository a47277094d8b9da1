// The channel blend and the plain copies: exact arithmetic, placement at
// negative positions, clipping.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// Needs no library object. The caller owns the frame and has to delete it.
Frame* solid(int w, int h, uint32_t colour) {
    Frame* f = lNewFrame(nullptr, w, h, kPixFormatArgb);
    frameFill(f, colour);
    return f;
}

// Pixel (x, y) = opaque, red x + 8, green y + 8.
Frame* coordinates(int w, int h) {
    // The offset of 8 keeps even pixel (0, 0) apart from black after a blend, as 8 * 255 / 256 is
    // 7, so a mask taken over black shows it as drawn.
    Frame* f = lNewFrame(nullptr, w, h, kPixFormatArgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            frameRow(f, y)[x] = 0xFF000000u | uint32_t(x + 8) << 16 | uint32_t(y + 8) << 8;
    }
    return f;
}

uint32_t at(const Frame* f, int x, int y) {
    return frameRow(f, y)[x];
}

}  // namespace

// Each byte, alpha included, becomes dst + (src - dst) * alpha / 256, rounded towards minus
// infinity. In the half red case blue goes from 255 by -127.5, floored to -128, which gives 127 or
// 0x7F; cutting towards zero would give 0x80.
TEST(ChannelBlend, EveryByteMovesByAlphaOver256RoundedDown) {
    struct Case {
        uint32_t dst, src, expected;
        const char* why;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0xFFFEFEFE, "opaque white over black: 255 * 255 / 256"},
        {0xFF123456, 0xFF123456, 0xFF123456, "a colour over itself"},
        {0x00000000, 0xFFFFFFFF, 0xFEFEFEFE, "opaque over transparent: alpha a * a / 256"},
        {0x12345678, 0x00FFFFFF, 0x12345678, "alpha 0 leaves the destination"},
        {0xFF0000FF, 0x80FF0000, 0xBF7F007F, "half red over blue, downward differences floor"},
        {0xFFFFFFFF, 0x40102030, 0xCFC3C7CB, "a quarter of a dark colour over white"},
    };
    for (const Case& c : cases) {
        Frame* d = solid(1, 1, c.dst);
        Frame* s = solid(1, 1, c.src);
        // The last two arguments are the last source column and row, counted from 0 and included,
        // so 0, 0 blends one pixel.
        blendImage(s, d, 0, 0, 0, 0);
        EXPECT_EQ(at(d, 0, 0), c.expected) << c.why;
        lDeleteFrame(d);
        lDeleteFrame(s);
    }
}

TEST(BlendImage, NegativePositionsDrawTheVisiblePartInPlace) {
    Frame* src = coordinates(3, 3);
    Frame* dst = solid(4, 4, 0xFF000000u);
    blendImage(src, dst, -1, -2, 2, 2);
    // Only source row 2 is visible, its columns 1 and 2 at x 0 and 1:
    // (red 9, green 10) and (red 10, green 10), each times 255 / 256.
    EXPECT_EQ(at(dst, 0, 0), 0xFF080900u);
    EXPECT_EQ(at(dst, 1, 0), 0xFF090900u);
    EXPECT_EQ(at(dst, 2, 0), 0xFF000000u);
    EXPECT_EQ(at(dst, 0, 1), 0xFF000000u);
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

TEST(BlendImage, AreasOutsideOrEmptyDrawNothingAndNothingIsReadPastTheSource) {
    Frame* src = coordinates(3, 3);
    Frame* dst = solid(4, 4, 0xFF000000u);
    const std::string untouched = frameMask(dst, 0xFF000000u);
    // Just off the right edge, then just above the top, where rows 0 to 2 land on -3 to -1. A last
    // column of -1 makes an empty area.
    blendImage(src, dst, 4, 0, 2, 2);
    blendImage(src, dst, 0, -3, 2, 2);
    blendImage(src, dst, 0, 0, -1, 2);
    blendImage(src, dst, -100000, 100000, 2, 2);
    EXPECT_EQ(frameMask(dst, 0xFF000000u), untouched);
    // An area larger than the source is the source.
    blendImage(src, dst, 0, 0, 50, 50);
    EXPECT_EQ(frameMask(dst, 0xFF000000u), "###.\n###.\n###.\n....\n");
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

TEST(CopyFrame, ClipsRowsAndPinsTheLastRow) {
    Frame* src = coordinates(2, 3);
    struct Case {
        int x, y;
        const char* mask;
    } cases[] = {
        {1, 0, ".##.\n.##.\n.##.\n....\n"},
        {0, -2, "##..\n....\n....\n....\n"},
        {0, 3, "....\n....\n....\n##..\n"},
        {0, 9, "....\n....\n....\n##..\n"},  // past the bottom: drawn into the last row
        {0, -3, "....\n....\n....\n....\n"},
        {3, 0, "...#\n...#\n...#\n....\n"},  // columns past the edge are cut
    };
    for (const Case& c : cases) {
        Frame* dst = solid(4, 4, 0u);
        // Rows above the top are skipped: at y -2 only source row 2 is seen, in row 0. A y past
        // the bottom is not skipped but moved up to the last row, so y 9 gives the same mask as y
        // 3.
        copyFrame(src, dst, c.x, c.y);
        EXPECT_EQ(frameMask(dst, 0u), c.mask) << c.x << "," << c.y;
        lDeleteFrame(dst);
    }
    Frame* dst = solid(4, 4, 0u);
    copyFrame(src, dst, 0, -1);
    // Source pixel (1, 1) has red 9 and arrives as 9; a blend over this empty frame would have
    // made it 8.
    EXPECT_EQ(at(dst, 1, 0), at(src, 1, 1));  // no blending: exact
    lDeleteFrame(dst);
    lDeleteFrame(src);
}

TEST(DarkenAndShade, HalveOrShadeOnlyTheirRectangle) {
    Frame* f = solid(3, 2, 0xFFF0A051u);
    // The corners are both included, so this covers columns 1 and 2 of row 0. The odd byte 0x51 is
    // 81 and halves to 40, or 0x28.
    darkenRect(f, 1, 0, 2, 0);
    EXPECT_EQ(at(f, 0, 0), 0xFFF0A051u);
    EXPECT_EQ(at(f, 1, 0), 0x00785028u);  // halved, alpha 0
    EXPECT_EQ(at(f, 2, 0), 0x00785028u);
    EXPECT_EQ(at(f, 1, 1), 0xFFF0A051u);
    darkenRect(f, 2, 1, 1, 1);  // inverted: nothing
    EXPECT_EQ(at(f, 1, 1), 0xFFF0A051u);
    // The rectangle is clipped to the frame, which leaves row 1 in full. Level 2 halves the colour
    // as darkenRect does but keeps the alpha, while level 7 below leaves the pixel as it was.
    shadeRect(f, -5, 1, 99, 9, 2);
    EXPECT_EQ(at(f, 0, 1), 0xFF785028u);  // half the colour, alpha kept
    shadeRect(f, 0, 1, 2, 1, 7);
    EXPECT_EQ(at(f, 0, 1), 0xFF785028u);
    lDeleteFrame(f);
}
