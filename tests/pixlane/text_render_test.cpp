// How text looks: reference pictures of the fonts and effects, text images
// that keep their alpha, and the effects' margins and attributes.
#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"

namespace {

// These tests draw text with the plain, shade and halo effects and check the result by reference
// picture, by pixel and by measured size. Effect, attributes and colours are state of the library
// object and apply to later calls, so the order of the setters and the prints matters. The fixture
// opens a new library for each test with light grey text on a fully transparent ground, which lets
// a text image show its coverage as alpha.
class TextRender : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("", "");
        lSetForegroundColour(lib, 0xFFF0F0F0u);
        lSetBackgroundColour(lib, 0x00000000u);
    }
    void TearDown() override { lClose(lib); }
    PixLib* lib = nullptr;
};

// A dark glassy strip like the skin's list background.
void glassBackground(Frame* f) {
    for (int y = 0; y < f->height; ++y) {
        // Each row is 3 brighter than the one above. Blue reaches 20 + 3 * 65 + 30 = 245 in the
        // last of 66 rows; from a height of 70 on it would pass 255 and spill into green.
        const uint32_t v = uint32_t(20 + 3 * y);
        for (int x = 0; x < f->width; ++x)
            frameRow(f, y)[x] = 0xFF000000u | (v << 16) | (v << 8) | (v + 30);
    }
}

}  // namespace

TEST_F(TextRender, FontsAndEffectsMatchTheirReferences) {
    // One picture holds four fonts and all three effect states, so a change in any of them shows
    // up in a single comparison.
    Frame* f = lNewFrame(lib, 120, 66, kPixFormatArgb);
    glassBackground(f);
    lPrintf(f, 2, 1, 2012, 0, "%s", "List 0:05 \xC3\xA9");
    // The attribute is stored under its effect's number, so it can be set before that effect is
    // switched on.
    lSetFilterAttribute(lib, kPixEffectShade, 0, 0x64101010u);
    lSetRenderEffect(lib, kPixEffectShade);
    lPrintf(f, 2, 15, 2002, 0, "%s", "Shade Body");
    lSetFilterAttribute(lib, kPixEffectHalo, 0, 0x50400164u);
    lSetFilterAttribute(lib, kPixEffectHalo, 1, 0xC0000000u);
    lSetRenderEffect(lib, kPixEffectHalo);
    lPrintf(f, 2, 31, 2003, 0, "%s", "Halo &#8226;");
    // The effect stays on until it is changed, so it is switched off here to draw the last line
    // plain.
    lSetRenderEffect(lib, kPixEffectNone);
    lPrintf(f, 2, 52, 2011, 0, "%s", "0123 mono");
    EXPECT_TRUE(matchesGolden(f, "text_fonts_effects"));
    lDeleteFrame(f);
}

TEST_F(TextRender, TextImageOnTransparentGroundKeepsItsColour) {
    Frame* s = lNewString(lib, kPixFormatArgb, 0, 2012, "%s", "Wg");
    ASSERT_NE(s, nullptr);
    int covered = 0, partial = 0;
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            const uint32_t p = frameRow(s, y)[x];
            if (p >> 24) {
                ++covered;
                partial += (p >> 24) < 255;
                // Antialiased edges carry the text's colour, not a darker one.
                EXPECT_EQ(p & 0x00FFFFFFu, 0x00F0F0F0u) << x << "," << y;
            } else {
                // Where no glyph reaches, the colour bits must be zero as well as the alpha.
                EXPECT_EQ(p, 0u);
            }
        }
    }
    EXPECT_GT(covered, 10);
    // Guards the colour check above: without partly covered pixels it would say nothing about
    // antialiased edges.
    EXPECT_GT(partial, 0);
    lDeleteFrame(s);
    // On an opaque ground the image is opaque.
    lSetBackgroundColour(lib, 0xFF203040u);
    s = lNewString(lib, kPixFormatVideo, 0, 2012, "%s", "Wg");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format, kPixFormatVideo);
    for (int y = 0; y < s->height; ++y) {
        // With an opaque ground the glyph edges blend into it, so alpha is 255 in every pixel,
        // inked or not.
        for (int x = 0; x < s->width; ++x) EXPECT_EQ(frameRow(s, y)[x] >> 24, 255u);
    }
    lDeleteFrame(s);
}

TEST_F(TextRender, EffectsAddTheirMarginsAndUseTheirOwnAttributes) {
    int w0 = 0, h0 = 0, w9 = 0, h9 = 0, w19 = 0, h19 = 0;
    lGetTextMetrics(lib, 2012, 0, &w0, &h0, "%s", "Margins");
    lSetRenderEffect(lib, kPixEffectShade);
    lGetTextMetrics(lib, 2012, 0, &w9, &h9, "%s", "Margins");
    lSetRenderEffect(lib, kPixEffectHalo);
    lGetTextMetrics(lib, 2012, 0, &w19, &h19, "%s", "Margins");
    // Margins are added once around the whole text, not per letter: seven letters still grow by
    // just 1 pixel with the shade and 4 with the halo.
    EXPECT_EQ(w9, w0 + 1);
    EXPECT_EQ(h9, h0 + 1);
    EXPECT_EQ(w19, w0 + 4);
    EXPECT_EQ(h19, h0 + 4);

    // The shade is drawn in effect 9's attribute 0; effect 19's attributes
    // do not touch it.
    lSetFilterAttribute(lib, kPixEffectShade, 0, 0xFFFF0000u);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, 0xFF00FF00u);
    lSetRenderEffect(lib, kPixEffectShade);
    // The ground still is transparent, so even faint shade pixels keep the exact attribute colour.
    // On an opaque ground they would be mixed and the exact comparison below could miss them.
    Frame* s = lNewString(lib, kPixFormatArgb, 0, 2012, "%s", "l");
    ASSERT_NE(s, nullptr);
    bool red = false, green = false;
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            const uint32_t p = frameRow(s, y)[x];
            // The text's own colour 0xF0F0F0 meets neither condition, so red can only come from
            // the shade, and green would mean that the halo's attribute had been used.
            red |= (p >> 24) && (p & 0x00FFFFFFu) == 0x00FF0000u;
            green |= (p & 0x0000FF00u) == 0x0000FF00u && (p & 0x00FF0000u) == 0;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_FALSE(green);
    lDeleteFrame(s);
}

TEST_F(TextRender, UnknownEffectsAndAttributesAreRefused) {
    EXPECT_EQ(lSetRenderEffect(lib, 7), 0);
    int w0 = 0, h0 = 0, w = 0, h = 0;
    // Measured straight after the refused call and before the effect is set to 0, so that w shows
    // the state the refusal left behind.
    lGetTextMetrics(lib, 2012, 0, &w, &h, "%s", "x");
    lSetRenderEffect(lib, 0);
    lGetTextMetrics(lib, 2012, 0, &w0, &h0, "%s", "x");
    EXPECT_EQ(w, w0);  // an unknown effect means no effect
    // Effect 0 takes no attributes. For the others the index is bounded: -1 and 4 are refused,
    // while 3 is accepted.
    EXPECT_EQ(lSetFilterAttribute(lib, 0, 0, 1), 0);
    EXPECT_EQ(lSetFilterAttribute(lib, 9, 4, 1), 0);
    EXPECT_EQ(lSetFilterAttribute(lib, 19, -1, 1), 0);
    EXPECT_EQ(lSetFilterAttribute(lib, 19, 3, 1), 1);
}
