/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, replacing or reinterpreting bad
 * input instead of failing. Each direction reads a code point from its source and passes it to the
 * matching put function, which picks the number of output units. Lone surrogates are replaced on
 * the way to UTF-8, so that direction can lose information.
 */
#include "ui/text16.h"

#include <cstdint>
#include <cstring>

size_t text16Length(const char16_t* text) {
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

namespace {
void putUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC comes out as E2 82 AC: the top 4 bits, then two groups of 6.
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void putUtf16(std::u16string* out, uint32_t c) {
    if (c < 0x10000) {
        out->push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600, whose upper and lower 10 bits give D83D DE00.
        c -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

// The code point of the well-formed UTF-8 sequence at s (n bytes left), and
// its length in *used; 0 in *used when the bytes are not one.
uint32_t decodeUtf8(const unsigned char* s, size_t n, size_t* used) {
    *used = 0;
    const unsigned char b = s[0];
    size_t len;
    uint32_t c, min;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so none of
    // them is accepted as a first byte.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off at the end of the text is refused without
    // reading past it.
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    // Refuses what the first byte cannot rule out: overlong E0 80 80, the surrogate ED A0 80, and
    // F4 90 80 80, which is 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *used = len;
    return c;
}
}  // namespace

std::string text16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    if (text == nullptr) return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        // The bound on i + 1 comes before the look at the next unit, so a pair split by `length`
        // counts as a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        putUtf8(&out, c);
    }
    return out;
}

std::u16string utf8ToText16(const char* text) {
    std::u16string out;
    if (text == nullptr) return out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n;) {
        size_t used = 0;
        uint32_t c = s[i] < 0x80 ? s[i] : decodeUtf8(s + i, n - i, &used);
        if (s[i] < 0x80) {
            used = 1;
        } else if (used == 0) {
            // Only this one byte is consumed and decoding resumes at the next, so E9 followed by
            // 'a' gives U+00E9 and then 'a'.
            c = s[i];  // Latin-1
            used = 1;
        }
        putUtf16(&out, c);
        i += used;
    }
    return out;
}
