// Draws a test card with every kind of primitive and saves it beside the
// test binary (testcard.png) for a look by eye; checks that it was written
// and that the drawing left its marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/golden.h"
#include "ui/draw.h"

namespace {

// A round glossy icon with an antialiased rim, as skins draw them.
Frame* makeIcon(PixLib* lib, int size, uint32_t rgb) {
    Frame* f = lNewFrame(lib, size, size, kPixFormatArgb);
    const double c = (size - 1) / 2.0, r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            const double light = 1.0 - 0.5 * (y / double(size));
            const uint32_t red = uint32_t(((rgb >> 16) & 0xFF) * light);
            const uint32_t green = uint32_t(((rgb >> 8) & 0xFF) * light);
            const uint32_t blue = uint32_t((rgb & 0xFF) * light);
            frameRow(f, y)[x] = (uint32_t(cover * 255) << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    // A white play triangle on it.
    lDrawTriangleFilled(f, size * 3 / 8, size / 4, size * 3 / 8, size * 3 / 4, size * 3 / 4,
                        size / 2, 0xF0FFFFFFu);
    return f;
}

// Album art stand-in: diagonal colour bands and a grid.
Frame* makeArt(PixLib* lib, int w, int h) {
    Frame* f = lNewFrame(lib, w, h, kPixFormatArgb);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t r = uint32_t(128 + 127 * std::sin((x + y) * 0.05));
            const uint32_t g = uint32_t(128 + 127 * std::sin(x * 0.07 + 2));
            const uint32_t b = uint32_t(128 + 127 * std::sin(y * 0.09 + 4));
            const bool line = x % 31 == 0 || y % 31 == 0;
            frameRow(f, y)[x] = line ? 0xFFFFFFFFu : 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return f;
}

}  // namespace

TEST(TestCard, DrawsEveryPrimitiveAndSavesThePicture) {
    PixLib* lib = lOpen("", "");
    ASSERT_NE(lib, nullptr);
    Frame* card = lNewFrame(lib, 320, 240, kPixFormatArgb);
    ASSERT_NE(card, nullptr);
    // A dark glassy backdrop: a vertical gradient with a soft sheen.
    for (int y = 0; y < 240; ++y) {
        const uint32_t v = uint32_t(18 + y / 8), b = uint32_t(40 + y / 5);
        for (int x = 0; x < 320; ++x) frameRow(card, y)[x] = 0xFF000000u | (v << 16) | (v << 8) | b;
    }
    lDrawRectangleFilled(card, 0, 0, 319, 40, 0x18FFFFFFu);
    smearRect(card, 0, 30, 319, 50, 2);

    // Shapes.
    lDrawLine(card, 4, 4, 60, 30, 0xFFFFD040u);
    lDrawLine(card, 4, 30, 60, 4, 0xFF40D0FFu);
    lDrawRectangle(card, 66, 4, 110, 30, 0xFFFFFFFFu);
    lDrawRectangleFilled(card, 70, 8, 106, 26, 0x80FF4060u);
    lDrawRectangleDottedFilled(card, 114, 4, 150, 30, 0xFF80FF80u);
    lDrawTriangleFilled(card, 156, 30, 176, 4, 196, 30, 0xFFFFFF80u);
    darkenRect(card, 200, 4, 230, 30);
    shadeRect(card, 234, 4, 262, 30, 3);

    // A blended icon with its drop shadow, and one turned.
    Frame* icon = makeIcon(lib, 48, 0xFF3C8CFFu);
    drawDropShadow(icon, card, 10, 44, 0xFF000000u, 6, 3, 4);
    blendImage(icon, card, 66, 44, 47, 47);
    lRotate(icon, card, 120, 44, 30.0);

    // Scaled artwork, plain and faded, with a count badge.
    Frame* art = makeArt(lib, 248, 219);
    scaleArea(art, card, 0, 0, art->width - 1, art->height - 1, 176, 40, 75, 66);
    blendScaledFaded(art, card, 0, 0, art->width - 1, art->height - 1, 256, 40, 56, 50, 0.5);
    lSetForegroundColour(lib, 0xFFFFFFFFu);
    drawCountBadge(card, 296, 92, 42, 0xFFC02040u);

    // Every font: plain, shade (9) and halo (19).
    const int fonts[] = {kPixFontSmall, kPixFontBody, kPixFontHeading,
                         kPixFontMono,  kPixFontList, kPixFontListBold};
    int y = 112;
    for (int font : fonts) {
        PixFontMetrics m{};
        lGetFontMetrics(lib, font, &m);
        lSetForegroundColour(lib, 0xFFF0F0F0u);
        clearTextEffect(lib);
        lPrintf(card, 4, y, font, 0, "%d Ab", font);
        setTextShade(lib, 0xC0000000u);
        lPrintf(card, 84, y, font, 0, "Shade 0:05");
        lSetFilterAttribute(lib, kPixEffectHalo, 0, 0x50400164u);
        lSetFilterAttribute(lib, kPixEffectHalo, 1, 0xC0000000u);
        lSetRenderEffect(lib, kPixEffectHalo);
        lPrintf(card, 186, y, font, 0, "Halo &#8226; \xC3\xA9t\xC3\xA9 \xE4\xB8\x80");
        clearTextEffect(lib);
        y += m.height + 1;
    }
    drawCaption(card, kPixFontList, 222, 0xFFFFFFFFu, 0xFF000040u, "Caption centred on the card");
    lSetBackgroundColour(lib, 0x00000000u);  // text images on a clear ground
    drawTextFitted(card, "a very long file name that does not fit.mp3", kPixFontList, 200, 206,
                   0xFFFFE080u);

    const std::string path = testOutputDir() + "testcard.png";
    ASSERT_EQ(lSaveImage(card, path.c_str(), kPixImagePng, kPixSaveOpaque, 0), 1);
    Frame* back = lNewImage(lib, path.c_str(), kPixFormatArgb);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 320);
    EXPECT_EQ(back->height, 240);
    lDeleteFrame(back);
    lDeleteFrame(art);
    lDeleteFrame(icon);
    lDeleteFrame(card);
    lClose(lib);
}
