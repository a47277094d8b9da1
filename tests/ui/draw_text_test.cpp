// Composed text: count badge boxes, fitted lines showing their tail,
// centred captions, and the shade switch.
#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// Draws badges, fitted lines and captions on a frame filled with one known colour, then finds the
// result by looking for pixels that differ from it. Colours and text effects belong to the library
// handle, not to the frame, so the tests also check what a call leaves set there. Text width
// serves as the probe for a leftover effect, because a shade makes the measured text one pixel
// wider.
const uint32_t kGround = 0xFF101828u;

// The test framework builds a new fixture for each test, so colours and effects left on the
// library by one test do not reach the next.
class DrawText : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("", "");
        frame = lNewFrame(lib, 160, 40, kPixFormatArgb);
        frameFill(frame, kGround);
        lSetForegroundColour(lib, 0xFFFFFFFFu);
        lSetBackgroundColour(lib, 0x00000000u);
    }
    void TearDown() override {
        lDeleteFrame(frame);
        lClose(lib);
    }
    // Left and right columns of everything that is not ground.
    std::pair<int, int> inkColumns(const Frame* f) const {
        // These start values survive when the frame is all ground, so a right column of -1 means
        // nothing was drawn.
        int left = 1 << 20, right = -1;
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) {
                if (frameRow(f, y)[x] != kGround)
                    left = std::min(left, x), right = std::max(right, x);
            }
        }
        return {left, right};
    }
    PixLib* lib = nullptr;
    Frame* frame = nullptr;
};

}  // namespace

TEST_F(DrawText, CountBadgeBoxGrowsWithTheDigits) {
    // The last box column is 20 + right. Up to 9999 each further digit adds 7 columns, as does the
    // fifth: 9 ends at column 28, 10 at 35 and 10000 at 56. A negative number gets the one-digit
    // box.
    struct Case {
        int number, right;
    } cases[] = {{9, 8}, {10, 15}, {99, 15}, {100, 22}, {9999, 29}, {10000, 36}, {-5, 8}};
    const uint32_t box = 0xFFC02040u;
    for (const Case& c : cases) {
        frameFill(frame, kGround);
        drawCountBadge(frame, 20, 10, c.number, box);
        // Bottom row of the box, clear of the digits: x - 3 .. x + k.
        EXPECT_EQ(frameRow(frame, 24)[17], box) << c.number;
        EXPECT_EQ(frameRow(frame, 24)[16], kGround) << c.number;
        EXPECT_EQ(frameRow(frame, 24)[20 + c.right], box) << c.number;
        EXPECT_EQ(frameRow(frame, 24)[21 + c.right], kGround) << c.number;
        EXPECT_EQ(frameRow(frame, 12)[17], box) << c.number;  // top edge y + 2
        EXPECT_EQ(frameRow(frame, 11)[17], kGround) << c.number;
        EXPECT_EQ(frameRow(frame, 25)[17], kGround) << c.number;
    }
    frameFill(frame, kGround);
    drawCountBadge(frame, 20, 10, 10000, box);
    int white = 0;  // the digits, near the foreground colour
    for (int y = 12; y <= 24; ++y) {
        // Keeps the top three bits of each colour channel, so only pixels with red, green and blue
        // all at 224 or more count. The box colour fails this test, as does the ground.
        for (int x = 17; x <= 56; ++x) white += (frameRow(frame, y)[x] & 0xE0E0E0u) == 0xE0E0E0u;
    }
    EXPECT_GT(white, 10);
}

TEST_F(DrawText, FittedTextIsCentredWhenItFits) {
    drawTextFitted(frame, "short", 2012, 40, 5, 0xFFFFE080u);
    const auto ink = inkColumns(frame);
    ASSERT_GE(ink.second, 0);
    // Centred between x = 40 and the right edge (within the glyphs' side bearings).
    EXPECT_NEAR((ink.first + ink.second) / 2.0, 40 + (160 - 40) / 2.0, 2.0);
    EXPECT_EQ(lGetForegroundColour(lib), 0xFFFFE080u);  // left set
}

TEST_F(DrawText, FittedTextTooWideShowsItsTail) {
    const char* name = "a long file name that cannot fit in the space.mp3";
    drawTextFitted(frame, name, 2012, 40, 5, 0xFFFFFFFFu);
    // The same text printed with its end at the frame's right edge.
    int w = 0, h = 0;
    lGetTextMetrics(lib, 2012, 0, &w, &h, "%s", name);
    // Only 160 - 40 = 120 columns are free, so a narrower text would not exercise the tail case.
    // It also makes the start 160 - w fall left of column 40, so the reference covers the whole
    // space.
    ASSERT_GT(w, 120);
    Frame* tail = lNewFrame(lib, 160, 40, kPixFormatArgb);
    frameFill(tail, kGround);
    lPrintf(tail, 160 - w, 5, 2012, 0, "%s", name);
    int worst = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Left of column 40 the expected pixel is plain ground, which catches text spilling
            // out of its space.
            const uint32_t a = frameRow(frame, y)[x], b = x >= 40 ? frameRow(tail, y)[x] : kGround;
            // Shifts 0, 8 and 16 compare the three colour channels; alpha is left out.
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
        }
    }
    EXPECT_LE(worst, 2);
    lDeleteFrame(tail);
}

TEST_F(DrawText, CaptionIsCentredAndLeavesNoEffectBehind) {
    lSetForegroundColour(lib, 0xFF123456u);
    drawCaption(frame, 2012, 8, 0xFFFFFFFFu, 0xFF000000u, "Caption");
    const auto ink = inkColumns(frame);
    EXPECT_NEAR((ink.first + ink.second) / 2.0, 79.5, 2.0);
    EXPECT_EQ(lGetForegroundColour(lib), 0xFF123456u);
    int plain = 0, now = 0, h = 0;
    // Measures with no effect set, to have a width that the one taken after the caption can be
    // held against.
    lSetRenderEffect(lib, 0);
    lGetTextMetrics(lib, 2012, 0, &plain, &h, "%s", "x");
    drawCaption(frame, 2012, 8, 0xFFFFFFFFu, 0xFF000000u, "Caption");
    lGetTextMetrics(lib, 2012, 0, &now, &h, "%s", "x");
    EXPECT_EQ(now, plain);
    // Wider than the frame: printed from the left edge.
    frameFill(frame, kGround);
    drawCaption(frame, 2012, 8, 0xFFFFFFFFu, 0xFF000000u,
                "a caption far too wide for this frame to hold in one line");
    EXPECT_LE(inkColumns(frame).first, 3);
}

TEST_F(DrawText, ShadeSwitchesOnAndOff) {
    int plain = 0, shaded = 0, h = 0;
    lGetTextMetrics(lib, 2012, 0, &plain, &h, "%s", "x");
    setTextShade(lib, 0x64101010u);
    lGetTextMetrics(lib, 2012, 0, &shaded, &h, "%s", "x");
    EXPECT_EQ(shaded, plain + 1);
    clearTextEffect(lib);
    lGetTextMetrics(lib, 2012, 0, &shaded, &h, "%s", "x");
    EXPECT_EQ(shaded, plain);
}
