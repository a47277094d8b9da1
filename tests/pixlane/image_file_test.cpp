// Image files: every format loads with the right pixels, bad files give
// null without a crash, in-place loading keeps the frame, and a saved PNG
// reads back equal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/golden.h"

namespace {

// These tests load small picture files through lNewImage and lLoadImage and compare the frames
// pixel by pixel with a table of expected colours, then write a generated frame as PNG and load it
// again. fixture gives the paths of input files, flattened works out what a format without alpha
// should yield, and distance turns two pixels into one number that can be held against a
// tolerance. Saved files go to testOutputDir, apart from the fixtures.
std::string fixture(const char* name) {
    return std::string(QUORBEL_TEST_DATA) + "/images/" + name;
}

// The fixtures' 4 x 3 picture (ARGB); flattened onto black where it has no
// alpha channel.
const uint32_t kColours[12] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                               0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF,
                               0x00000000, 0x80FF0000, 0xFFFF00FF, 0xFF204060};
// Blends one colour onto black, rounding to nearest through the + 127. For 0x80FF0000 alpha is
// 128, so red becomes (255 * 128 + 127) / 255 = 128 and the result is 0xFF800000. Alpha 0 gives
// opaque black.
uint32_t flattened(uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 255) return c;
    auto ch = [&](int s) { return ((((c >> s) & 255) * a + 127) / 255) << s; };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// The largest difference in a single channel, alpha included, so errors in several channels do not
// add up. The casts to int come before the subtraction because an unsigned difference would wrap:
// 0xFF7F0000 against 0xFF800000 gives 1.
int distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return worst;
}

}  // namespace

TEST(ImageFile, EveryFormatLoadsItsPixels) {
    struct Case {
        const char* file;
        bool alpha;
        // Tolerance 0 demands exact pixels. The two formats compared with flattened colours are
        // allowed 1 per channel, since blending the half transparent pixel may round either way.
        int tolerance;
    } cases[] = {{"colours.png", true, 0},
                 {"colours.tga", true, 0},
                 {"colours.bmp", false, 1},
                 {"colours.gif", false, 1}};
    for (const Case& c : cases) {
        Frame* f = lNewImage(nullptr, fixture(c.file).c_str(), kPixFormatArgb);
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_EQ(f->width, 4) << c.file;
        EXPECT_EQ(f->height, 3) << c.file;
        EXPECT_EQ(f->format, kPixFormatArgb);
        // i counts along the rows: i = 6 is row 1, column 2, the yellow entry of kColours.
        for (int i = 0; i < 12; ++i) {
            const uint32_t want = c.alpha ? kColours[i] : flattened(kColours[i]);
            EXPECT_LE(distance(frameRow(f, i / 4)[i % 4], want), c.tolerance)
                << c.file << " pixel " << i << std::hex << " got " << frameRow(f, i / 4)[i % 4];
        }
        lDeleteFrame(f);
    }
    // JPEG: 32 x 32 blocks of the first two rows, read at each block's centre.
    Frame* j = lNewImage(nullptr, fixture("blocks.jpg").c_str(), kPixFormatVideo);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->format, kPixFormatVideo);
    // An assertion, because the loop below reads columns up to 3 * 32 + 16 = 112 and a narrower
    // frame would be read out of bounds.
    ASSERT_EQ(j->width, 128);
    for (int i = 0; i < 8; ++i) {
        // Block 6 is sampled at row 48, column 80. The centre lies farthest from the block's
        // edges, where JPEG mixes neighbouring colours, and 12 per channel covers the remaining
        // loss. The first eight colours are opaque, so none needs flattening.
        EXPECT_LE(distance(frameRow(j, (i / 4) * 32 + 16)[(i % 4) * 32 + 16], kColours[i]), 12)
            << i;
    }
    lDeleteFrame(j);
}

TEST(ImageFile, BadFilesGiveNull) {
    const char* bad[] = {"missing.png", "truncated.png", "notimage.png",
                         "empty.png",   "huge.png",      "huge.bmp"};
    for (const char* name : bad) {
        EXPECT_EQ(lNewImage(nullptr, fixture(name).c_str(), kPixFormatArgb), nullptr) << name;
    }
    EXPECT_EQ(lNewImage(nullptr, nullptr, kPixFormatArgb), nullptr);
    // The file is a good one here, so the null result comes from the format number 3 alone.
    EXPECT_EQ(lNewImage(nullptr, fixture("colours.png").c_str(), 3), nullptr);
    EXPECT_EQ(lNewImage(nullptr, QUORBEL_TEST_DATA, kPixFormatArgb), nullptr);  // a folder
}

TEST(ImageFile, LoadingInPlaceKeepsTheFrame) {
    Frame* f = lNewFrame(nullptr, 9, 9, kPixFormatVideo);
    Frame* const same = f;
    // The 9 x 9 frame must take the picture's size but keep its own pixel format, as the checks
    // below show.
    ASSERT_EQ(lLoadImage(f, fixture("colours.png").c_str()), 1);
    EXPECT_EQ(f, same);
    EXPECT_EQ(f->width, 4);
    EXPECT_EQ(f->height, 3);
    EXPECT_EQ(f->format, kPixFormatVideo);
    // Row 2, column 3 is entry 11, the last of the picture. It is opaque, so it reads the same
    // whether or not alpha was flattened.
    EXPECT_EQ(frameRow(f, 2)[3], 0xFF204060u);
    // A failed load changes nothing.
    const uint8_t* pixels = f->pixels;
    EXPECT_EQ(lLoadImage(f, fixture("truncated.png").c_str()), 0);
    // The same pointer shows that the failed load did not swap the pixel buffer, and the width
    // still is that of the earlier picture.
    EXPECT_EQ(f->pixels, pixels);
    EXPECT_EQ(f->width, 4);
    EXPECT_EQ(lLoadImage(nullptr, fixture("colours.png").c_str()), 0);
    lDeleteFrame(f);
}

TEST(ImageFile, SavedPngReadsBackEqual) {
    Frame* f = lNewFrame(nullptr, 17, 5, kPixFormatArgb);
    // The largest values are 240 for alpha, 200 for red and 64 for green, so no channel spills
    // into the next: x = 16, y = 4 gives 0xF0C8405A. Column 0 has alpha 0 with colour beneath it,
    // which would be lost if the saver premultiplied or cleared transparent pixels.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 17; ++x)
            frameRow(f, y)[x] =
                uint32_t(x * 15) << 24 | uint32_t(y * 50) << 16 | uint32_t(x * y) << 8 | 0x5A;
    }
    const std::string withAlpha = testOutputDir() + "image_roundtrip_alpha.png";
    const std::string opaque = testOutputDir() + "image_roundtrip_opaque.png";
    ASSERT_EQ(lSaveImage(f, withAlpha.c_str(), kPixImagePng, kPixSaveAlpha, 0), 1);
    ASSERT_EQ(lSaveImage(f, opaque.c_str(), kPixImagePng, kPixSaveOpaque, 0), 1);
    Frame* a = lNewImage(nullptr, withAlpha.c_str(), kPixFormatArgb);
    Frame* o = lNewImage(nullptr, opaque.c_str(), kPixFormatArgb);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(o, nullptr);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 17; ++x) {
            EXPECT_EQ(frameRow(a, y)[x], frameRow(f, y)[x]);
            // Opaque saving replaces alpha and leaves the colour unblended: 0x0032005A at x = 0, y
            // = 1 reads back as 0xFF32005A.
            EXPECT_EQ(frameRow(o, y)[x], frameRow(f, y)[x] | 0xFF000000u);
        }
    }
    // Unknown file types and unwritable places fail without leaving files.
    const std::string nowhere = testOutputDir() + "no-such-dir/x.png";
    EXPECT_EQ(lSaveImage(f, nowhere.c_str(), kPixImagePng, 0, 0), 0);
    EXPECT_EQ(lSaveImage(f, (testOutputDir() + "x.bmp").c_str(), 1, 0, 0), 0);
    // access returns 0 for an existing file, so a nonzero result means that the refused save
    // created none.
    EXPECT_NE(access((testOutputDir() + "x.bmp").c_str(), F_OK), 0);
    EXPECT_EQ(lSaveImage(nullptr, withAlpha.c_str(), kPixImagePng, 0, 0), 0);
    lDeleteFrame(a);
    lDeleteFrame(o);
    lDeleteFrame(f);
}
