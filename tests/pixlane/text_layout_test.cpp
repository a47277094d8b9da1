// Fonts' metrics, and how printed text is laid out: the measuring pass
// reports what the drawing pass covers, wrapping and continuing in the
// print box, clipping to the box and the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/golden.h"
#include "support/temp_dir.h"

namespace {

// These tests print text into a small frame and compare three things: the numbers the library
// returns in PixTextRect or PixFontMetrics, the pixels that really changed, and sums worked out
// from font height and line spacing. The fixture fills the frame with kPaper and prints in white,
// so ink can find the drawn area by looking for other colours. Tests that print several times
// repaint the frame wherever old ink would disturb a later check. The last two tests open their
// own library, because the font folder has to be set before that.
const uint32_t kPaper = 0xFF000000u;

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("", "");
        frame = lNewFrame(lib, 200, 120, kPixFormatArgb);
        frameFill(frame, kPaper);
        lSetForegroundColour(lib, 0xFFFFFFFFu);
    }
    // The frame was made with lib, so it is deleted while lib is still open.
    void TearDown() override {
        lDeleteFrame(frame);
        lClose(lib);
    }

    // The bounding box of every pixel that is not paper; right < left when none.
    struct Ink {
        // The start values lie beyond any pixel of the frame, so the first inked pixel replaces
        // all four. Without ink, right and bottom stay -1, which the tests use as the sign of an
        // untouched frame.
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    };
    // Scans the whole frame, not just the print box, so ink that strays outside the box is found
    // too. The edges are inclusive: a single pixel at 10, 7 gives left = right = 10.
    Ink ink() const {
        Ink k;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                if (frameRow(frame, y)[x] == kPaper) continue;
                k.left = std::min(k.left, x), k.right = std::max(k.right, x);
                k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
            }
        }
        return k;
    }

    // The pen position x, y starts at the top left corner and the remaining fields start at zero.
    // A print call writes its results into the record, so a fresh one is needed unless the next
    // print is to continue from it.
    PixTextRect box(int left, int top, int right, int bottom) const {
        PixTextRect r{};
        r.left = left, r.top = top, r.right = right, r.bottom = bottom;
        r.x = left, r.y = top;
        return r;
    }

    PixLib* lib = nullptr;
    Frame* frame = nullptr;
};

}  // namespace

TEST_F(TextLayout, FontTableGivesThePanelSizes) {
    struct Row {
        int font, height, ascent;
    } rows[] = {{2001, 10, 8}, {2002, 14, 11}, {2003, 19, 15},
                {2011, 11, 9}, {2012, 13, 10}, {2013, 13, 10}};
    for (const Row& r : rows) {
        PixFontMetrics m{};
        ASSERT_EQ(lGetFontMetrics(lib, r.font, &m), 1) << r.font;
        EXPECT_EQ(m.height, r.height) << r.font;
        EXPECT_EQ(m.ascent, r.ascent) << r.font;
        // Ascent and descent together fill the height with no gap: font 2002 has 14 - 11 = 3
        // pixels below the baseline. Line spacing is counted separately.
        EXPECT_EQ(m.ascent + m.descent, m.height) << r.font;
        EXPECT_EQ(m.lineSpacing, 1) << r.font;
    }
    // Count badges are sized for 7-pixel digits in 2012.
    PixFontMetrics list{}, unknown{};
    lGetFontMetrics(lib, 2012, &list);
    EXPECT_EQ(list.digitWidth, 7);
    int w = 0, h = 0;
    lGetTextMetrics(lib, 2012, 0, &w, &h, "%i", 1234);
    // Four digits of 7 pixels. The height of a single line is the plain font height, with no
    // spacing added.
    EXPECT_EQ(w, 28);
    EXPECT_EQ(h, 13);
    // Unknown numbers fall back to 2012.
    ASSERT_EQ(lGetFontMetrics(lib, 4711, &unknown), 1);
    EXPECT_EQ(unknown.height, list.height);
}

TEST_F(TextLayout, LineSpacingIsPerFontAndBounded) {
    EXPECT_EQ(lSetFontLineSpacing(lib, 2012, 2), 1);
    EXPECT_EQ(lGetFontLineSpacing(lib, 2012), 2);
    EXPECT_EQ(lGetFontLineSpacing(lib, 2002), 1);
    EXPECT_EQ(lSetFontLineSpacing(lib, 2012, -1), 0);
    EXPECT_EQ(lSetFontLineSpacing(lib, 2012, 65), 0);
    int w = 0, h = 0;
    lGetTextMetrics(lib, 2012, 0, &w, &h, "a\nb\nc");
    // Spacing goes between lines and not after the last: 39 + 4 = 43. The sum also shows that the
    // refused values -1 and 65 left the spacing at 2.
    EXPECT_EQ(h, 3 * 13 + 2 * 2);
}

TEST_F(TextLayout, MeasuringReportsExactlyWhatDrawingCovers) {
    struct Case {
        const char* text;
        int flags;
        int effect;
        int right;  // of the box; left 10, top 5, bottom 100
    } cases[] = {
        {"Artist: Someone", 0x12, 0, 190},
        {"a long line that will be wrapped at the spaces of it", 0x302010, 0, 90},
        {"a long line that will be wrapped at the spaces of it", 0x302010, 19, 90},
        {"wordsthatneverbreakunlessforced", 0x300018, 9, 60},
        {"cut at the right edge without wrapping", 0x100002, 19, 80},
        {"first\nsecond\n\nfourth", 0x10, 9, 190},
        {"", 0x12, 0, 190},
    };
    for (const Case& c : cases) {
        // ink looks at the whole frame, so the previous case has to be painted over first.
        frameFill(frame, kPaper);
        lSetRenderEffect(lib, c.effect);
        // Both records start out equal, so any difference afterwards comes from the measuring
        // flag.
        PixTextRect measured = box(10, 5, c.right, 100), drawn = measured;
        // Measuring runs first, on clean paper; after the drawing pass, ink could no longer tell
        // whether measuring had drawn anything.
        ASSERT_EQ(lPrintEx(frame, &measured, 2002, c.flags | kPixPrintMeasure, 1, "%s", c.text), 1);
        EXPECT_EQ(ink().right, -1) << c.text << ": measuring drew";
        ASSERT_EQ(lPrintEx(frame, &drawn, 2002, c.flags, 1, "%s", c.text), 1);
        EXPECT_EQ(measured.endX, drawn.endX) << c.text;
        EXPECT_EQ(measured.endY, drawn.endY) << c.text;
        EXPECT_EQ(measured.extentLeft, drawn.extentLeft) << c.text;
        EXPECT_EQ(measured.extentTop, drawn.extentTop) << c.text;
        EXPECT_EQ(measured.extentRight, drawn.extentRight) << c.text;
        EXPECT_EQ(measured.extentBottom, drawn.extentBottom) << c.text;
        const Ink k = ink();
        if (!*c.text) {
            EXPECT_EQ(k.right, -1);
            // The extents are inclusive, so right = left - 1 is how a width of zero is written.
            EXPECT_EQ(drawn.extentRight, drawn.extentLeft - 1);
            // Without ink, k still holds its start values, and the containment checks below would
            // fail.
            continue;
        }
        ASSERT_GE(k.right, 0) << c.text;
        // The ink has to lie within the reported extent but need not fill it, as glyphs may leave
        // blank rows or columns at the edges.
        EXPECT_GE(k.left, drawn.extentLeft) << c.text;
        EXPECT_GE(k.top, drawn.extentTop) << c.text;
        EXPECT_LE(k.right, drawn.extentRight) << c.text;
        EXPECT_LE(k.bottom, drawn.extentBottom) << c.text;
        EXPECT_LE(drawn.extentRight, c.right) << c.text;
    }
    lSetRenderEffect(lib, 0);
}

TEST_F(TextLayout, WrapFlagKeepsLinesInsideTheBox) {
    const char* text = "one two three four five six seven";
    PixTextRect wrapped = box(10, 5, 70, 110);
    lPrintEx(frame, &wrapped, 2012, kPixPrintWrap, 1, "%s", text);
    const Ink k = ink();
    EXPECT_LE(k.right, 70);
    // Several lines, each 13 + 1 pixels below the last.
    const int lines = (wrapped.extentBottom - wrapped.extentTop + 2) / 14;
    EXPECT_GE(lines, 3);
    // endY is the top of the last line, not its bottom: with three lines it is 5 + 28 = 33.
    EXPECT_EQ(wrapped.endY, 5 + (lines - 1) * 14);

    // Without the flag the line runs on and is cut at the box's edge.
    frameFill(frame, kPaper);
    PixTextRect single = box(10, 5, 70, 110);
    lPrintEx(frame, &single, 2012, 0x100002, 1, "%s", text);
    EXPECT_EQ(single.endY, 5);
    EXPECT_LE(ink().right, 70);
    // endX follows the full length of the text, even past the point where drawing was cut. A
    // caller can compare it with the box to see that the text did not fit.
    EXPECT_GT(single.endX, 70);
    // A line of height 13 that starts at row 5 ends at row 17.
    EXPECT_LE(ink().bottom, 5 + 12);

    // A word wider than the box is broken, and break-anywhere fills lines.
    int w = 0, h = 0;
    lGetTextMetrics(lib, 2012, 0, &w, &h, "abcdefghijklmnopqrstuvwxyz");
    frameFill(frame, kPaper);
    PixTextRect word = box(10, 5, 50, 110);
    lPrintEx(frame, &word, 2012, kPixPrintWrap | kPixPrintBreakAnywhere, 1, "%s",
             "abcdefghijklmnopqrstuvwxyz");
    EXPECT_LE(ink().right, 50);
    // The box from 10 to 50 is 41 pixels wide. A text 180 pixels wide would need at least five
    // lines, so endY must be at least four steps of 14 below the first.
    EXPECT_GE(word.endY, 5 + 14 * (w / 41));
}

TEST_F(TextLayout, ContinueStartsWhereThePreviousPrintEnded) {
    PixTextRect r = box(10, 5, 190, 110);
    lPrintEx(frame, &r, 2002, 0x12, 1, "%s", "Title: ");
    const int labelEnd = r.endX;
    // The same record is passed again without a reset, since its endX and endY tell the continuing
    // print where to start.
    lPrintEx(frame, &r, 2002, 0x100112, 1, "%s", "x");
    int w = 0, h = 0;
    lGetTextMetrics(lib, 2002, 0, &w, &h, "x");
    // The value starts exactly at the label's end, with no gap put in between.
    EXPECT_EQ(r.endX, labelEnd + w);
    EXPECT_EQ(r.endY, 5);
    // A value that does not fit after its label moves whole to the next line.
    PixTextRect narrow = box(10, 5, 100, 110);
    lPrintEx(frame, &narrow, 2002, 0x12, 1, "%s", "Album: ");
    lPrintEx(frame, &narrow, 2002, 0x100112, 1, "%s", "Unbreakable");
    // One line step of font 2002 is its height of 14 plus spacing 1. The word then starts at the
    // box's left edge, so endX is 10 + w.
    EXPECT_EQ(narrow.endY, 5 + 15);
    lGetTextMetrics(lib, 2002, 0, &w, &h, "Unbreakable");
    EXPECT_EQ(narrow.endX, 10 + w);
}

TEST_F(TextLayout, NothingIsDrawnBelowTheBoxOrOutsideTheFrame) {
    PixTextRect r = box(10, 5, 100, 40);
    lPrintEx(frame, &r, 2002, kPixPrintWrap, 1, "%s",
             "many words that need many more lines than this small box can hold at all");
    // Line tops fall on 5, 20 and 35, and a third line would reach row 48. The test accepts it cut
    // at 40 or left out, but neither ink nor extent may pass the box's bottom.
    EXPECT_LE(ink().bottom, 40);
    EXPECT_LE(r.extentBottom, 40);
    EXPECT_LE(r.endY, 40);
    // Partly and wholly outside the frame.
    EXPECT_EQ(lPrintf(frame, -30, -6, 2003, 0, "%s", "clipped text"), 1);
    EXPECT_EQ(lPrintf(frame, 195, 115, 2003, 0, "%s", "clipped text"), 1);
    // Text that lies wholly outside still counts as printed and returns 1; clipping is not a
    // failure.
    EXPECT_EQ(lPrintf(frame, -100000, 100000, 2003, 0, "%s", "gone"), 1);
    PixTextRect outside = box(-500, -500, 5000, 5000);
    EXPECT_EQ(
        lPrintEx(frame, &outside, 2012, kPixPrintWrap, 1, "%s", "a box larger than the frame"), 1);
}

TEST_F(TextLayout, BadArgumentsAreRefusedAndLeaveTheRecord) {
    PixTextRect inverted = box(50, 5, 40, 30);
    // A marker value: finding 77 afterwards proves that the refused call did not write to the
    // record.
    inverted.endX = 77;
    EXPECT_EQ(lPrintEx(frame, &inverted, 2012, 0, 1, "%s", "x"), 0);
    EXPECT_EQ(inverted.endX, 77);
    EXPECT_EQ(lPrintEx(frame, nullptr, 2012, 0, 1, "%s", "x"), 0);
    EXPECT_EQ(lPrintf(nullptr, 0, 0, 2012, 0, "%s", "x"), 0);
    EXPECT_EQ(lNewString(nullptr, kPixFormatArgb, 0, 2012, "x"), nullptr);
    EXPECT_EQ(lNewString(lib, 5, 0, 2012, "x"), nullptr);
    // Starting from -1 shows that the refused call sets the width to 0 and does not just leave it
    // alone.
    int w = -1, h = -1;
    EXPECT_EQ(lGetTextMetrics(nullptr, 2012, 0, &w, &h, "x"), 0);
    EXPECT_EQ(w, 0);
}

// A machine with only the core DejaVu faces: the faces it lacks give way to
// one that exists, each with one message.
TEST(TextWithoutFonts, AMissingFaceFallsBackWithOneMessage) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Only these three faces are linked into the empty folder. The assertions come before setenv,
    // so a failed link cannot leave the variable set for later tests.
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
        ASSERT_EQ(symlink((std::string("/usr/share/fonts/truetype/dejavu/") + file).c_str(),
                          dir.file(file).c_str()),
                  0);
    setenv("PIXLANE_FONT_DIR", dir.path().c_str(), 1);
    // Capturing starts before lOpen, so the message is caught whether a face is looked up at
    // opening or at first use.
    testing::internal::CaptureStderr();
    PixLib* lib = lOpen("", "");
    Frame* f = lNewFrame(lib, 60, 20, kPixFormatArgb);
    PixFontMetrics small{}, body{};
    EXPECT_EQ(lGetFontMetrics(lib, 2001, &small), 1);
    EXPECT_EQ(lGetFontMetrics(lib, 2002, &body), 1);
    EXPECT_GT(small.height, 0);
    // Repeated prints with the same missing face must succeed and must not repeat the message.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lPrintf(f, 0, 0, 2001, 0, "%s", "small"), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv("PIXLANE_FONT_DIR");
    lDeleteFrame(f);
    lClose(lib);
    const size_t first = log.find("DejaVuSansCondensed.ttf");
    EXPECT_NE(first, std::string::npos) << log;
    // The second search starts just after the first hit, so finding nothing proves a single
    // mention. If there was no first hit, npos + 1 wraps to 0 and the search covers the whole log.
    EXPECT_EQ(log.find("DejaVuSansCondensed.ttf", first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("font 2002"), std::string::npos) << log;
}

TEST(TextWithoutFonts, CallsFailCleanly) {
    setenv("PIXLANE_FONT_DIR", "/nonexistent-font-folder", 1);
    PixLib* lib = lOpen("", "");
    Frame* f = lNewFrame(lib, 20, 20, kPixFormatArgb);
    // The box spans the 20 pixels of the frame, 0 to 19 inclusive, so the refusal below is due to
    // the missing fonts.
    PixTextRect r{0, 0, 19, 19, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(lPrintf(f, 0, 0, 2012, 0, "%s", "x"), 0);
    EXPECT_EQ(lPrintEx(f, &r, 2012, 0, 1, "%s", "x"), 0);
    EXPECT_EQ(lNewString(lib, kPixFormatArgb, 0, 2012, "%s", "x"), nullptr);
    PixFontMetrics m{};
    EXPECT_EQ(lGetFontMetrics(lib, 2012, &m), 0);
    EXPECT_EQ(m.height, 0);
    // The environment belongs to the whole process, so a value left behind would take the fonts
    // away from later tests.
    unsetenv("PIXLANE_FONT_DIR");
    lDeleteFrame(f);
    lClose(lib);
}
