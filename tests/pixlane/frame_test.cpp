// Frames, pixel operations and the clipped copies between frames.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "pixlane/pixlane.h"

namespace {

// Closes the library when the test's scope ends, also when a failed ASSERT returns early. Frames
// are not covered: the tests delete them by hand before the guard goes.
struct LibGuard {
    PixLib* lib = lOpen("data/", "data/");
    ~LibGuard() { lClose(lib); }
};

// Every source pixel tells where it came from.
uint32_t sourcePixel(int x, int y) {
    // The low byte holds x and the next one y, so (3, 2) gives 0xFF000203. This needs x and y
    // below 256.
    return 0xFF000000u | (static_cast<uint32_t>(y) << 8) | x;
}
// Its top byte is 0x12 while source pixels have 0xFF there, so a pixel that was copied can never
// pass for one left alone.
constexpr uint32_t kUntouched = 0x12345678u;

void fillSource(Frame* f) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) frameRow(f, y)[x] = sourcePixel(x, y);
}

void fillUntouched(Frame* f) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) frameRow(f, y)[x] = kUntouched;
}

// The target rectangle a copy must fill and the source pixel at its corner;
// every other target pixel must stay untouched.
struct Expect {
    // A width and height of 0 mean that the copy must change nothing.
    int x, y, w, h, srcX, srcY;
};

// Checks the whole target, so writes outside the expected rectangle are found as well as pixels
// missing inside it.
void checkTarget(const Frame* dst, const Expect& e) {
    for (int y = 0; y < dst->height; ++y) {
        for (int x = 0; x < dst->width; ++x) {
            // The rectangle is half open. With {0, 0, 2, 2, 2, 1} the target pixel (1, 1) is
            // inside and must hold source pixel (3, 2).
            const bool inside = x >= e.x && x < e.x + e.w && y >= e.y && y < e.y + e.h;
            const uint32_t want =
                inside ? sourcePixel(e.srcX + x - e.x, e.srcY + y - e.y) : kUntouched;
            // A failed ASSERT leaves only this helper, so one bad case reports a single pixel and
            // the caller goes on with the next case.
            ASSERT_EQ(frameRow(dst, y)[x], want) << "at " << x << "," << y;
        }
    }
}

}  // namespace

TEST(Frame, RefusesBadSizesAndFormats) {
    LibGuard g;
    // The sizes lie just outside the range 1 to 16384 or at the integer limits, where width times
    // height overflows 32 bits. Formats 5 and 8 are the neighbours of the valid 6 and 7.
    const struct {
        int w, h, format;
    } refused[] = {{0, 1, 7},       {1, 0, 7},     {-1, 5, 7},
                   {16385, 1, 7},   {1, 16385, 7}, {INT_MAX, INT_MAX, 7},
                   {INT_MIN, 2, 6}, {4, 4, 5},     {4, 4, 8}};
    for (const auto& r : refused) {
        Frame* f = lNewFrame(g.lib, r.w, r.h, r.format);
        EXPECT_EQ(f, nullptr) << r.w << "x" << r.h << " format " << r.format;
        lDeleteFrame(f);
    }
    // The upper limit itself is allowed. A height of 1 keeps the buffer at 16384 * 4 = 65536
    // bytes.
    Frame* wide = lNewFrame(g.lib, 16384, 1, 7);
    ASSERT_NE(wide, nullptr);
    lDeleteFrame(wide);
}

TEST(Frame, NewFrameIsZeroFilledWithWidthTimesFourPitch) {
    LibGuard g;
    for (int format : {kPixFormatVideo, kPixFormatArgb}) {
        Frame* f = lNewFrame(g.lib, 7, 3, format);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lib, g.lib);
        // Both formats use four bytes a pixel: 7 * 4 = 28 for a row and 28 * 3 = 84 for the
        // buffer.
        EXPECT_EQ(f->pitch, 28);
        EXPECT_EQ(f->bufferLength, 84u);
        EXPECT_EQ(f->format, format);
        for (size_t i = 0; i < f->bufferLength; ++i) ASSERT_EQ(f->pixels[i], 0) << i;
        lDeleteFrame(f);
    }
}

TEST(Frame, PixelOpsIgnoreCoordinatesOutside) {
    LibGuard g;
    Frame* f = lNewFrame(g.lib, 4, 3, 7);
    ASSERT_NE(f, nullptr);
    f->ops->setPixel(f, 3, 2, 0xFFAABBCC);
    EXPECT_EQ(f->ops->getPixel(f, 3, 2), 0xFFAABBCCu);
    // The last pixel starts at byte 2 * 16 + 12 = 44 of 48, so it also tests the end of the
    // buffer.
    EXPECT_EQ(f->ops->pixelAddress(f, 3, 2), f->pixels + 2 * f->pitch + 12);
    // Bytes in memory: blue, green, red, alpha.
    const uint8_t bgra[4] = {0xCC, 0xBB, 0xAA, 0xFF};
    EXPECT_EQ(memcmp(f->ops->pixelAddress(f, 3, 2), bgra, 4), 0);

    // One step beyond each side, then the extremes, for which an address worked out before the
    // range check would overflow.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}};
    for (const auto& p : outside) {
        f->ops->setPixel(f, p[0], p[1], 0xFFFFFFFF);
        // Reading outside gives 0, the same value as an empty pixel, so only the null address
        // tells the two apart.
        EXPECT_EQ(f->ops->getPixel(f, p[0], p[1]), 0u);
        EXPECT_EQ(f->ops->pixelAddress(f, p[0], p[1]), nullptr);
    }
    // Counts the pixels that are not zero. A write at (4, 0) that wrapped into the next row would
    // show up here as a second one.
    int lit = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) lit += frameRow(f, y)[x] != 0;
    EXPECT_EQ(lit, 1);
    lDeleteFrame(f);
}

TEST(Frame, CloneIsDeepAndResizeClearsOrKeeps) {
    LibGuard g;
    Frame* f = lNewFrame(g.lib, 4, 3, 6);
    ASSERT_NE(f, nullptr);
    fillSource(f);
    Frame* copy = lCloneFrame(f);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pixels, f->pixels);
    EXPECT_EQ(copy->format, 6);
    // Changing the original after the clone shows that the two share no pixels.
    frameRow(f, 1)[1] = 0;
    EXPECT_EQ(frameRow(copy, 1)[1], sourcePixel(1, 1));
    EXPECT_EQ(lCloneFrame(nullptr), nullptr);

    // A refused size leaves the frame as it was.
    EXPECT_EQ(lResizeFrame(copy, 0, 5, 0), 0);
    EXPECT_EQ(lResizeFrame(copy, 5, 16385, 0), 0);
    EXPECT_EQ(copy->width, 4);
    // The last pixel is read to show that a refusal keeps the old contents as well as the old
    // size.
    EXPECT_EQ(frameRow(copy, 2)[3], sourcePixel(3, 2));

    // With 0 as the last argument the frame grows and its old pixels are cleared too. The new
    // layout is 6 * 4 = 24 bytes a row and 24 * 5 = 120 in all.
    ASSERT_EQ(lResizeFrame(copy, 6, 5, 0), 1);
    EXPECT_EQ(copy->width, 6);
    EXPECT_EQ(copy->height, 5);
    EXPECT_EQ(copy->pitch, 24);
    EXPECT_EQ(copy->bufferLength, 120u);
    for (size_t i = 0; i < copy->bufferLength; ++i) ASSERT_EQ(copy->pixels[i], 0) << i;
    copy->ops->setPixel(copy, 5, 4, 1);  // the whole new buffer is usable
    EXPECT_EQ(copy->ops->getPixel(copy, 5, 4), 1u);
    lDeleteFrame(copy);
    lDeleteFrame(f);
    lDeleteFrame(nullptr);
}

TEST(Frame, CopyAreaClipsOnBothFrames) {
    LibGuard g;
    Frame* src = lNewFrame(g.lib, 4, 3, 7);
    Frame* dst = lNewFrame(g.lib, 5, 4, 7);
    ASSERT_TRUE(src && dst);
    fillSource(src);
    // Clipping one side must shift the other. A source rectangle from (-1, -1) to (1, 1) sent to
    // (1, 1) loses its first row and column, so source (0, 0) lands at (2, 2). In the extreme
    // source case the offsets cancel and the whole image lands at (0, 0), but the rectangle is
    // 2^32 wide, more than 32 bits can hold.
    const struct {
        const char* name;
        int dx, dy, x1, y1, x2, y2;
        Expect e;
    } cases[] = {
        {"whole source", 0, 0, 0, 0, 3, 2, {0, 0, 4, 3, 0, 0}},
        {"one pixel, corners inclusive", 2, 1, 1, 1, 1, 1, {2, 1, 1, 1, 1, 1}},
        {"target left of and above dst", -2, -1, 0, 0, 3, 2, {0, 0, 2, 2, 2, 1}},
        {"target past right and bottom", 3, 2, 0, 0, 3, 2, {3, 2, 2, 2, 0, 0}},
        {"source rect starts before src", 1, 1, -1, -1, 1, 1, {2, 2, 2, 2, 0, 0}},
        {"source rect past src right", 0, 0, 2, 0, 10, 0, {0, 0, 2, 1, 2, 0}},
        {"inverted x", 0, 0, 3, 0, 1, 2, {0, 0, 0, 0, 0, 0}},
        {"inverted y", 0, 0, 0, 2, 3, 1, {0, 0, 0, 0, 0, 0}},
        {"zero width (x2 = x1 - 1)", 0, 0, 2, 0, 1, 2, {0, 0, 0, 0, 0, 0}},
        {"target right of dst", 5, 0, 0, 0, 3, 2, {0, 0, 0, 0, 0, 0}},
        {"target left of dst", -4, 0, 0, 0, 3, 2, {0, 0, 0, 0, 0, 0}},
        {"source below src", 0, 0, 0, 3, 3, 9, {0, 0, 0, 0, 0, 0}},
        {"extreme target", INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX, {0, 0, 0, 0, 0, 0}},
        {"extreme source",
         INT_MIN,
         INT_MIN,
         INT_MIN,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         {0, 0, 4, 3, 0, 0}},
    };
    for (const auto& c : cases) {
        // Names the case in the failure message, since checkTarget reports a line shared by all
        // cases.
        SCOPED_TRACE(c.name);
        fillUntouched(dst);
        // A copy clipped away to nothing still returns 1. Only a missing frame gives 0, as checked
        // after the loop.
        EXPECT_EQ(lCopyArea(src, dst, c.dx, c.dy, c.x1, c.y1, c.x2, c.y2), 1);
        checkTarget(dst, c.e);
    }
    EXPECT_EQ(lCopyArea(nullptr, dst, 0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(lCopyArea(src, nullptr, 0, 0, 0, 0, 1, 1), 0);
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

TEST(Frame, DrawImageClipsToTarget) {
    LibGuard g;
    Frame* src = lNewFrame(g.lib, 4, 3, 7);
    Frame* dst = lNewFrame(g.lib, 5, 4, 7);
    ASSERT_TRUE(src && dst);
    fillSource(src);
    // The position may be negative: at (-1, -1) the first visible source pixel is (1, 1) and 3 x 2
    // pixels remain.
    const struct {
        int x, y;
        Expect e;
    } cases[] = {
        {1, 1, {1, 1, 4, 3, 0, 0}}, {-1, -1, {0, 0, 3, 2, 1, 1}}, {3, 2, {3, 2, 2, 2, 0, 0}},
        {5, 0, {0, 0, 0, 0, 0, 0}}, {0, -3, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        fillUntouched(dst);
        EXPECT_EQ(lDrawImage(src, dst, c.x, c.y), 1);
        checkTarget(dst, c.e);
    }
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

TEST(Frame, CopyWithinOneFrameOverlaps) {
    LibGuard g;
    Frame* f = lNewFrame(g.lib, 4, 1, 7);
    ASSERT_NE(f, nullptr);
    fillSource(f);
    // Moves pixels 0 to 2 one step right within the same row. A simple copy from left to right
    // would read pixels it had just overwritten and spread pixel 0 over the whole row.
    ASSERT_EQ(lCopyArea(f, f, 1, 0, 0, 0, 2, 0), 1);
    const uint32_t want[4] = {sourcePixel(0, 0), sourcePixel(0, 0), sourcePixel(1, 0),
                              sourcePixel(2, 0)};
    EXPECT_EQ(memcmp(frameRow(f, 0), want, sizeof want), 0);
    lDeleteFrame(f);
}

TEST(Frame, DefaultColoursAreOpaqueWhiteAndBlack) {
    LibGuard g;
    Frame* f = lNewFrame(g.lib, 1, 1, 7);
    // The colours are read from a frame on which nothing has been set, so these are the values a
    // new frame starts with.
    EXPECT_EQ(lGetRGBMask(f, kPixMaskForeground), 0xFFFFFFFFu);
    EXPECT_EQ(lGetRGBMask(f, kPixMaskBackground), 0xFF000000u);
    lDeleteFrame(f);
}
