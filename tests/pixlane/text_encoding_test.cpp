// Character encodings, the UTF-16 formatter, numeric character references,
// the placeholder for missing glyphs and the caret codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/golden.h"

namespace {

class TextEncoding : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("", "");
        lSetForegroundColour(lib, 0xFFFFFFFFu);
        lSetBackgroundColour(lib, 0xFF000000u);
    }
    void TearDown() override { lClose(lib); }

    // The text image as a string of its pixels, so two renderings compare.
    static std::string pixels(Frame* f) {
        std::string s =
            f ? std::to_string(f->width) + "x" + std::to_string(f->height) + ":" : "null";
        if (f) s.append(reinterpret_cast<const char*>(f->pixels), f->bufferLength);
        lDeleteFrame(f);
        return s;
    }
    int width(const char* format, const char* text) {
        int w = 0, h = 0;
        lGetTextMetrics(lib, 2012, 0, &w, &h, format, text);
        return w;
    }

    PixLib* lib = nullptr;
};

}  // namespace

TEST_F(TextEncoding, TheSameTextDrawsAlikeInEveryEncoding) {
    const std::string utf8 = pixels(lNewString(lib, 7, 0, 2012, "%s %d", "Caf\xC3\xA9", 12));
    lSetCharacterEncoding(lib, kPixEncodingLatin1);
    EXPECT_EQ(pixels(lNewString(lib, 7, 0, 2012, "%s %d", "Caf\xE9", 12)), utf8);
    lSetCharacterEncoding(lib, kPixEncodingUtf16);
    EXPECT_EQ(pixels(lNewString(lib, 7, 0, 2012, reinterpret_cast<const char*>(u"%s %d"),
                                u"Caf\u00E9", 12)),
              utf8);
    // The char16_t overload reads UTF-16 whatever the encoding.
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    EXPECT_EQ(pixels(lNewString(lib, 7, 0, 2012, u"%s %d", u"Caf\u00E9", 12)), utf8);
    // A byte that is not UTF-8 is read as Latin-1.
    EXPECT_EQ(pixels(lNewString(lib, 7, 0, 2012, "%s %d", "Caf\xE9", 12)), utf8);
}

TEST_F(TextEncoding, Utf16FormatsLikePrintf) {
    // Each formatted in UTF-16 and compared with the UTF-8 text printf makes.
    const std::string a =
        pixels(lNewString(lib, 7, 0, 2012, u"[%5s|%-4d|%.2f|%c|%x|%%]", u"ab", 7, 2.5, u'Z', 255));
    const std::string b =
        pixels(lNewString(lib, 7, 0, 2012, "[%5s|%-4d|%.2f|%c|%x|%%]", "ab", 7, 2.5, 'Z', 255));
    EXPECT_EQ(a, b);
    const std::string c =
        pixels(lNewString(lib, 7, 0, 2012, u"%lld %*d %s", 1234567890123LL, 6, 42, u"\U0001F600x"));
    const std::string d = pixels(
        lNewString(lib, 7, 0, 2012, "%lld %*d %s", 1234567890123LL, 6, 42, "\xF0\x9F\x98\x80x"));
    EXPECT_EQ(c, d);
    // A null %s and a cut-off conversion do not crash.
    EXPECT_NE(
        pixels(lNewString(lib, 7, 0, 2012, u"%s and %", static_cast<const char16_t*>(nullptr))),
        "null");
}

TEST_F(TextEncoding, NumericReferencesDrawTheirCharacter) {
    const int bullet = width("%s", "\xE2\x80\xA2");
    EXPECT_EQ(width("%s", "&#8226;"), bullet);
    EXPECT_EQ(width("%s", "&#x2022;"), bullet);
    EXPECT_EQ(pixels(lNewString(lib, 7, 0, 2012, "&#8226; %s &#8226;", "x")),
              pixels(lNewString(lib, 7, 0, 2012, "\xE2\x80\xA2 x \xE2\x80\xA2")));
    // Malformed references stay as they are written.
    struct Literal {
        const char* text;
        const char* parts[5];
    } literals[] = {
        {"&#;", {"&", "#", ";"}}, {"&#12", {"&", "#", "1", "2"}}, {"&#x;", {"&", "#", "x", ";"}}};
    for (const Literal& l : literals) {
        int sum = 0;
        for (const char* const* p = l.parts; *p; ++p) sum += width("%s", *p);
        EXPECT_EQ(width("%s", l.text), sum) << l.text;
    }
}

TEST_F(TextEncoding, MissingGlyphsShowAPlaceholderBox) {
    // Private-use characters are in no face: both get the same visible box.
    const char* const a = "\xF3\xB0\x80\x80";  // U+F0000
    const char* const b = "\xF4\x8F\xBF\xBD";  // U+10FFFD
    const int one = width("%s", a), other = width("%s", b);
    EXPECT_GT(one, 3);
    EXPECT_EQ(one, other);
    Frame* f = lNewString(lib, 7, 0, 2012, "%s", a);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(frameMask(f, 0xFF000000u).find('#'), std::string::npos);
    EXPECT_EQ(pixels(f), pixels(lNewString(lib, 7, 0, 2012, "%s", b)));
}

TEST_F(TextEncoding, GlyphsDejaVuLacksComeFromTheFallbackFace) {
    const std::string box = pixels(lNewString(lib, 7, 0, 2012, "%s", "\xF4\x8F\xBF\xBD"));
    // The corner brackets of the track details and CJK text in tags.
    const char* const texts[] = {"\xE3\x80\x8C", "\xE3\x80\x8D", "\xE4\xB8\x80", "\xE5\xA5\xBD"};
    std::string seen[4];
    for (int i = 0; i < 4; ++i) {
        seen[i] = pixels(lNewString(lib, 7, 0, 2012, "%s", texts[i]));
        EXPECT_NE(seen[i], box) << texts[i];
        for (int k = 0; k < i; ++k) EXPECT_NE(seen[i], seen[k]) << texts[i] << " " << texts[k];
    }
}

TEST_F(TextEncoding, CaretCodesTakeTheSameRoomOnlyOneDraws) {
    EXPECT_EQ(width("%s", "ab\x05"), width("%s", "ab\x06"));
    Frame* on = lNewString(lib, 7, 0, 2012, "\x05");
    Frame* off = lNewString(lib, 7, 0, 2012, "\x06");
    EXPECT_NE(frameMask(on, 0xFF000000u).find('#'), std::string::npos);
    EXPECT_EQ(frameMask(off, 0xFF000000u).find('#'), std::string::npos);
    lDeleteFrame(on);
    lDeleteFrame(off);
}

TEST_F(TextEncoding, UnknownEncodingsAreRefused) {
    EXPECT_EQ(lGetCharacterEncoding(lib), 3001);
    EXPECT_EQ(lSetCharacterEncoding(lib, 3062), 1);
    EXPECT_EQ(lSetCharacterEncoding(lib, 1252), 0);
    EXPECT_EQ(lGetCharacterEncoding(lib), 3062);
}
