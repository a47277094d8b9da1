// Zoomed, scaled and rotated copies: placement, copy modes, clipping.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/golden.h"

namespace {

// Pixel (x, y) carries its own coordinates, so a copy shows where it read.
Frame* coordinateFrame(int w, int h, int format = kPixFormatArgb, uint32_t alpha = 0xFF) {
    Frame* f = lNewFrame(nullptr, w, h, format);
    // Red holds x and green holds y, so pixel (2, 1) of an opaque frame is 0xFF020100. Both sizes
    // must stay within 256 for the coordinates to fit their bytes.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            frameRow(f, y)[x] = (alpha << 24) | uint32_t(x << 16) | uint32_t(y << 8);
    }
    return f;
}

uint32_t at(const Frame* f, int x, int y) {
    return frameRow(f, y)[x];
}

// Gives the largest difference over the four bytes, alpha included, so one bad channel cannot hide
// behind three good ones.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return worst;
}

}  // namespace

TEST(CopyAreaEx, ZoomRepeatsEachSourcePixelAndClips) {
    Frame* src = coordinateFrame(4, 4);
    Frame* dst = lNewFrame(nullptr, 5, 5, kPixFormatArgb);
    // Source (1, 1)-(3, 2) doubled from (-1, 0): the first target column is cut.
    ASSERT_EQ(lCopyAreaEx(src, dst, -1, 0, 1, 1, 3, 2, 2, 2, kPixCopyPlain), 1);
    // The 3 x 2 source area becomes 6 x 4 and covers target columns -1 to 4. Target column 0 is
    // therefore the second copy of source column 1: 1 + (0 + 1) / 2 = 1.
    EXPECT_EQ(at(dst, 0, 0), at(src, 1, 1));
    EXPECT_EQ(at(dst, 1, 0), at(src, 2, 1));
    EXPECT_EQ(at(dst, 2, 1), at(src, 2, 1));
    // The last doubled pixel: column 1 + (4 + 1) / 2 = 3 and row 1 + 3 / 2 = 2.
    EXPECT_EQ(at(dst, 4, 3), at(src, 3, 2));
    EXPECT_EQ(at(dst, 0, 4), 0u);  // below the copied area
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

TEST(CopyAreaEx, BlendModeUsesAlphaExceptForVideoFrames) {
    Frame* argb = lNewFrame(nullptr, 1, 1, kPixFormatArgb);
    Frame* video = lNewFrame(nullptr, 1, 1, kPixFormatVideo);
    frameRow(argb, 0)[0] = 0x00FFFFFFu;   // fully transparent white
    frameRow(video, 0)[0] = 0x00FFFFFFu;  // white with a zero pad byte
    Frame* dst = lNewFrame(nullptr, 2, 1, kPixFormatArgb);
    frameFill(dst, 0xFF000000u);
    lCopyAreaEx(argb, dst, 0, 0, 0, 0, 0, 0, 1, 1, kPixCopyBlend);
    lCopyAreaEx(video, dst, 1, 0, 0, 0, 0, 0, 1, 1, kPixCopyBlend);
    // Alpha 0 leaves the black background as it was, although the source colour is white.
    EXPECT_EQ(at(dst, 0, 0), 0xFF000000u);
    // For a video frame the top byte is not read as alpha: the whole word is copied, zero byte
    // included.
    EXPECT_EQ(at(dst, 1, 0), 0x00FFFFFFu);
    lDeleteFrame(argb);
    lDeleteFrame(video);
    lDeleteFrame(dst);
}

TEST(CopyAreaScaled, SameSizeIsAnExactCopyAndHalfSizeAverages) {
    Frame* src = coordinateFrame(6, 4);
    Frame* same = lNewFrame(nullptr, 6, 4, kPixFormatArgb);
    // Both areas are given as position and size here, unlike the inclusive corners of lCopyAreaEx.
    ASSERT_EQ(lCopyAreaScaled(src, same, 0, 0, 6, 4, 0, 0, 6, 4, kPixCopyPlain), 1);
    EXPECT_EQ(frameMask(same, 0), frameMask(src, 0));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(at(same, x, y), at(src, x, y));
    }
    // Halving: target pixel 1 sits between source columns 2 and 3.
    Frame* half = lNewFrame(nullptr, 3, 2, kPixFormatArgb);
    lCopyAreaScaled(src, half, 0, 0, 6, 4, 0, 0, 3, 2, kPixCopyPlain);
    // The centre of target pixel 1 maps back to (1 + 0.5) * 2 - 0.5 = 2.5, halfway between two
    // source pixels on both axes.
    const uint32_t p = at(half, 1, 1);
    EXPECT_EQ((p >> 16) & 0xFF, 3u);                                      // (2 + 3) / 2 rounded
    EXPECT_EQ((p >> 8) & 0xFF, 3u);                                       // rows 2 and 3
    EXPECT_EQ(lCopyAreaScaled(src, half, 0, 0, 0, 4, 0, 0, 3, 2, 0), 0);  // empty source
    // Wholly outside the target: nothing happens, no write past the frame.
    EXPECT_EQ(lCopyAreaScaled(src, half, 0, 0, 6, 4, 50, -70, 300, 20, 1), 1);
    lDeleteFrame(src);
    lDeleteFrame(same);
    lDeleteFrame(half);
}

TEST(Rotate, QuarterAndHalfTurnsMovePixelsAroundTheCentre) {
    Frame* src = coordinateFrame(4, 4);
    // At 90 degrees the bottom left pixel arrives at the top left, so positive angles turn
    // clockwise on screen. The entries -90 and 270 are the same turn and must agree.
    struct Turn {
        double degrees;
        int fromX, fromY;  // source pixel that lands at target (0, 0)
    } turns[] = {{0.0, 0, 0}, {90.0, 0, 3}, {180.0, 3, 3}, {-90.0, 3, 0}, {270.0, 3, 0}};
    for (const Turn& t : turns) {
        Frame* dst = lNewFrame(nullptr, 4, 4, kPixFormatArgb);
        frameFill(dst, 0xFF000000u);
        ASSERT_EQ(lRotate(src, dst, 0, 0, t.degrees), 1);
        // The sine and cosine of a quarter turn are not exact in floating point, so blending with
        // neighbours may shift a channel slightly. A wrong source pixel would differ by 3 in red
        // or green.
        EXPECT_LE(channelDistance(at(dst, 0, 0), at(src, t.fromX, t.fromY)), 2) << t.degrees;
        lDeleteFrame(dst);
    }
    EXPECT_EQ(lRotate(src, nullptr, 0, 0, 10.0), 0);
    lDeleteFrame(src);
}

TEST(Rotate, TransparentSourceAndFarPositionsLeaveTheTargetAlone) {
    // The colours still vary under alpha 0, so a turn that ignored alpha would show in the mask.
    Frame* clear = coordinateFrame(5, 3, kPixFormatArgb, 0);
    Frame* dst = lNewFrame(nullptr, 6, 6, kPixFormatArgb);
    frameFill(dst, 0xFF102030u);
    // This pixel is opaque, so only its far position can keep it off the target.
    Frame* dot = coordinateFrame(1, 1);
    lRotate(clear, dst, 1, 1, 33.0);
    lRotate(dot, dst, -100000, 100000, 45.0);
    std::string untouched;
    for (int y = 0; y < 6; ++y) untouched += "......\n";
    EXPECT_EQ(frameMask(dst, 0xFF102030u), untouched);
    lDeleteFrame(dot);
    lDeleteFrame(clear);
    lDeleteFrame(dst);
}
