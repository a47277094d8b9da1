// Lines, rectangles and triangles: which pixels they set, clipping, and how
// translucent colours blend.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "support/golden.h"

namespace {

// Alpha 255 replaces the pixel without blending, so in the mask test it differs from the black
// fill wherever it lands.
const uint32_t kInk = 0xFFFFFFFFu;

// One drawing call and the picture it must leave on a fresh background.
struct ShapeCase {
    const char* name;
    std::function<void(Frame*)> draw;
    // '#' stands for a pixel that differs from the background and '.' for one that does not. Each
    // row ends with a newline.
    const char* expected;  // 8 x 5
};

// Gives each test its own frame, whose 8 x 5 size must match the expected pictures.
class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override { frame = lNewFrame(nullptr, 8, 5, kPixFormatArgb); }
    void TearDown() override { lDeleteFrame(frame); }
    Frame* frame = nullptr;
};

}  // namespace

TEST_F(ShapesTest, SetTheExpectedPixels) {
    // The pictures follow from rounding to the nearest pixel. For the line from (0, 0) to (7, 3),
    // column 2 gives 2 * 3 / 7 = 0.86, so row 1, and column 4 gives 1.71, so row 2. Clipping must
    // not move an edge: the triangle with its top at (2, -4) spans columns 0 to 4 in row 0, as it
    // would on a larger frame. An outline that leaves the frame gets no new side along the border.
    const ShapeCase cases[] = {
        {"shallow line, both ends", [](Frame* f) { lDrawLine(f, 0, 0, 7, 3, kInk); },
         "##......\n"
         "..##....\n"
         "....##..\n"
         "......##\n"
         "........\n"},
        {"same line drawn backwards", [](Frame* f) { lDrawLine(f, 7, 3, 0, 0, kInk); },
         "##......\n"
         "..##....\n"
         "....##..\n"
         "......##\n"
         "........\n"},
        {"steep line", [](Frame* f) { lDrawLine(f, 1, 0, 3, 4, kInk); },
         ".#......\n"
         "..#.....\n"
         "..#.....\n"
         "...#....\n"
         "...#....\n"},
        {"single point", [](Frame* f) { lDrawLine(f, 2, 2, 2, 2, kInk); },
         "........\n"
         "........\n"
         "..#.....\n"
         "........\n"
         "........\n"},
        {"line from far outside keeps its slope",
         [](Frame* f) { lDrawLine(f, -1000000, 2, 1000000, 2, kInk); },
         "........\n"
         "........\n"
         "########\n"
         "........\n"
         "........\n"},
        {"line wholly outside", [](Frame* f) { lDrawLine(f, INT_MIN, -5, INT_MAX, -5, kInk); },
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
        {"outline, corners swapped", [](Frame* f) { lDrawRectangle(f, 6, 3, 1, 0, kInk); },
         ".######.\n"
         ".#....#.\n"
         ".#....#.\n"
         ".######.\n"
         "........\n"},
        {"outline cut by the edge", [](Frame* f) { lDrawRectangle(f, -2, 1, 3, 9, kInk); },
         "........\n"
         "####....\n"
         "...#....\n"
         "...#....\n"
         "...#....\n"},
        {"filled, clipped", [](Frame* f) { lDrawRectangleFilled(f, 5, -3, 20, 1, kInk); },
         ".....###\n"
         ".....###\n"
         "........\n"
         "........\n"
         "........\n"},
        {"dotted follows x + y even",
         [](Frame* f) { lDrawRectangleDottedFilled(f, 1, 1, 5, 3, kInk); },
         "........\n"
         ".#.#.#..\n"
         "..#.#...\n"
         ".#.#.#..\n"
         "........\n"},
        {"triangle with its corners",
         [](Frame* f) { lDrawTriangleFilled(f, 0, 0, 6, 0, 3, 3, kInk); },
         "#######.\n"
         ".#####..\n"
         "..###...\n"
         "...#....\n"
         "........\n"},
        {"triangle partly outside",
         [](Frame* f) { lDrawTriangleFilled(f, 2, -4, 6, 4, -2, 4, kInk); },
         "#####...\n"
         "#####...\n"
         "######..\n"
         "######..\n"
         "#######.\n"},
        {"degenerate triangle is its line",
         [](Frame* f) { lDrawTriangleFilled(f, 0, 1, 4, 1, 7, 1, kInk); },
         "........\n"
         "########\n"
         "........\n"
         "........\n"
         "........\n"},
    };
    for (const ShapeCase& c : cases) {
        // One frame serves all cases, so the fill removes the previous drawing. The same colour is
        // passed to frameMask below as the background.
        frameFill(frame, 0xFF000000u);
        c.draw(frame);
        // The mask compares the whole frame, so a stray pixel fails the case just like a missing
        // one.
        EXPECT_EQ(frameMask(frame, 0xFF000000u), c.expected) << c.name;
    }
}

TEST_F(ShapesTest, TranslucentColoursBlendAndAlphaZeroDrawsNothing) {
    frameFill(frame, 0xFF000000u);
    lDrawRectangleFilled(frame, 0, 0, 7, 0, 0x80FFFFFFu);
    // d + (s - d) * a / 256 for every channel, alpha too:
    // 0 + 255 * 128 / 256 = 127 and 255 + (128 - 255) * 128 / 256 = 191.
    EXPECT_EQ(frameRow(frame, 0)[3], 0xBF7F7F7Fu);
    // The colour under alpha 0 is white, so any blending or plain writing would show on the black
    // row.
    lDrawLine(frame, 0, 1, 7, 1, 0x00FFFFFFu);
    EXPECT_EQ(frameRow(frame, 1)[3], 0xFF000000u);
    lDrawRectangle(frame, 0, 2, 7, 4, 0x80FFFFFFu);
    // Corners are drawn once, not twice over.
    EXPECT_EQ(frameRow(frame, 2)[0], 0xBF7F7F7Fu);
    // A corner blended twice would have colour channels of 127 + (255 - 127) * 128 / 256 = 191,
    // which is 0xBF instead of 0x7F. Opposite corners are checked because each belongs to a
    // different pair of sides.
    EXPECT_EQ(frameRow(frame, 4)[7], 0xBF7F7F7Fu);
}

TEST_F(ShapesTest, NullFramesAreRefused) {
    // The refusal is the return value 0, given for a null frame even with valid coordinates and an
    // opaque colour.
    EXPECT_EQ(lDrawLine(nullptr, 0, 0, 1, 1, kInk), 0);
    EXPECT_EQ(lDrawRectangleFilled(nullptr, 0, 0, 1, 1, kInk), 0);
    EXPECT_EQ(lDrawTriangleFilled(nullptr, 0, 0, 1, 1, 2, 0, kInk), 0);
}
