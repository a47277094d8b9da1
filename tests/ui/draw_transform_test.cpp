// The quarter turn, the smear's fixed point and the art shadow's tiling.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// Pixel (x, y) = opaque, red x, green y.
Frame* coordinates(int w, int h) {
    Frame* f = lNewFrame(nullptr, w, h, kPixFormatArgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            frameRow(f, y)[x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    }
    return f;
}

// The smear by its description, one pixel at a time, for comparison.
void referenceSmear(Frame* f, int x1, int y1, int x2, int y2, int passes) {
    auto sweep = [&](int x, int y, int dx, int dy, int n) {
        uint8_t* p = f->pixels + size_t(y) * f->pitch + size_t(x) * 4;
        int acc[4];
        for (int c = 0; c < 4; ++c) acc[c] = p[c] * 16;
        for (int i = 1; i < n; ++i) {
            p = f->pixels + size_t(y + i * dy) * f->pitch + size_t(x + i * dx) * 4;
            for (int c = 0; c < 4; ++c) {
                acc[c] = acc[c] + ((p[c] * 16 - acc[c]) >> 1);
                p[c] = uint8_t(acc[c] / 16);
            }
        }
    };
    for (int k = 0; k < passes; ++k) {
        for (int x = x1; x <= x2; ++x) sweep(x, y1, 0, 1, y2 - y1 + 1);
        for (int y = y1; y <= y2; ++y) sweep(x1, y, 1, 0, x2 - x1 + 1);
        for (int x = x1; x <= x2; ++x) sweep(x, y2, 0, -1, y2 - y1 + 1);
        for (int y = y1; y <= y2; ++y) sweep(x2, y, -1, 0, x2 - x1 + 1);
    }
}

}  // namespace

TEST(RotateFrame90, TurnsClockwiseInPlace) {
    Frame* f = coordinates(3, 2);
    Frame* const same = f;
    std::vector<uint32_t> before(f->pixels == nullptr ? 0 : 6);
    memcpy(before.data(), f->pixels, 24);
    rotateFrame90(f);
    EXPECT_EQ(f, same);
    ASSERT_EQ(f->width, 2);
    ASSERT_EQ(f->height, 3);
    EXPECT_EQ(f->pitch, 8);
    // Source (c, r) lands at (height - 1 - r, c).
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(frameRow(f, c)[1 - r], before[size_t(r) * 3 + c]);
    }
    rotateFrame90(nullptr);
    lDeleteFrame(f);
}

TEST(SmearRect, FixedPointStepsAlongALine) {
    struct Case {
        int w, h;
        std::vector<uint8_t> blue, expected;
    } cases[] = {
        {1, 2, {0, 160}, {40, 80}},    // down: 0, 80; up from 80: 40
        {2, 1, {0, 160}, {40, 80}},    // the same along a row
        {1, 3, {5, 0, 0}, {3, 1, 1}},  // down 5, 2, 1; up 1, 1, 3
        {1, 1, {200}, {200}},          // a single pixel stays
    };
    for (const Case& c : cases) {
        Frame* f = lNewFrame(nullptr, c.w, c.h, kPixFormatArgb);
        for (size_t i = 0; i < c.blue.size(); ++i)
            frameRow(f, int(i) / c.w)[int(i) % c.w] = 0xFF000000u | c.blue[i];
        smearRect(f, 0, 0, c.w - 1, c.h - 1, 1);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(frameRow(f, int(i) / c.w)[int(i) % c.w], 0xFF000000u | c.expected[i])
                << c.w << "x" << c.h << " #" << i;
        }
        lDeleteFrame(f);
    }
}

TEST(SmearRect, MatchesTheSweepsOverARectangleAndClamps) {
    // 12 rows: a full group of eight rows side by side and a part group;
    // 300 columns: several chunks of a row.
    struct Size {
        int w, h;
    } sizes[] = {{11, 13}, {300, 4}};
    for (const Size& z : sizes) {
        for (int passes : {1, 2}) {
            Frame* f = coordinates(z.w, z.h);
            for (int y = 0; y < z.h; ++y) frameRow(f, y)[(y * 7) % z.w] = 0xFFFFFFFFu;
            Frame* expected = lCloneFrame(f);
            referenceSmear(expected, 2, 1, z.w - 1, z.h - 1, passes);
            smearRect(f, 2, 1, z.w + 30, z.h + 20, passes);  // clamped to the frame
            EXPECT_EQ(memcmp(f->pixels, expected->pixels, f->bufferLength), 0)
                << z.w << " " << passes;
            lDeleteFrame(expected);
            lDeleteFrame(f);
        }
    }
    Frame* f = coordinates(5, 5);
    Frame* copy = lCloneFrame(f);
    smearRect(f, 0, 0, 4, 4, 0);
    smearRect(f, 3, 0, 1, 4, 2);     // inverted
    smearRect(f, -9, -9, -1, 4, 2);  // wholly left of the frame
    EXPECT_EQ(memcmp(f->pixels, copy->pixels, f->bufferLength), 0);
    // One pixel wide: only that column changes.
    frameRow(f, 0)[2] = 0xFFFFFFFFu;
    smearFrame(copy, 0);
    lDeleteFrame(copy);
    copy = lCloneFrame(f);
    smearRect(f, 2, 0, 2, 4, 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (x != 2) {
                EXPECT_EQ(frameRow(f, y)[x], frameRow(copy, y)[x]);
            }
        }
    }
    EXPECT_NE(frameRow(f, 1)[2], frameRow(copy, 1)[2]);
    lDeleteFrame(copy);
    lDeleteFrame(f);
}

TEST(ArtShadow, CornersEdgesAndPartialTilesComeFromTheirSourceSquares) {
    Frame* shadow = coordinates(48, 48);
    struct Probe {
        int dx, dy, sx, sy;  // target pixel and the shadow pixel it must hold
    };
    struct Case {
        int x, y, w, h;
        std::vector<Probe> probes;
    } cases[] = {
        {30,
         30,
         40,
         36,
         {{54, 50, 32, 32},  // bottom-right corner at (x + w - 16, y + h - 16)
          {46, 50, 23, 32},  // the partial bottom tile, w mod 16 = 8 columns
          {53, 50, 30, 32},
          {14, 50, 0, 32},   // bottom-left corner at x - 16
          {54, 14, 32, 0},   // top-right corner at y - 16
          {54, 46, 32, 23},  // the partial right tile, h mod 16 = 4 rows
          {54, 49, 32, 26}}},
        {20,
         10,
         80,
         64,
         {{36, 58, 23, 32},
          {51, 58, 38, 32},
          {68, 58, 23, 32},
          {84, 58, 32, 32},
          {84, 26, 32, 23},
          {84, 41, 32, 38},
          {84, 57, 32, 38}}},
    };
    for (const Case& c : cases) {
        Frame* dst = lNewFrame(nullptr, 120, 100, kPixFormatArgb);
        drawArtShadowImage(shadow, dst, c.x, c.y, c.w, c.h);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(frameRow(dst, p.dy)[p.dx], frameRow(shadow, p.sy)[p.sx])
                << c.w << "x" << c.h << " at " << p.dx << "," << p.dy;
        }
        // The top and left sides stay clear.
        EXPECT_EQ(frameRow(dst, c.y)[c.x - 1], 0u);
        EXPECT_EQ(frameRow(dst, c.y - 1)[c.x + 20], 0u);
        lDeleteFrame(dst);
    }
    lDeleteFrame(shadow);
}
