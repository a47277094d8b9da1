// Formatting printf-style text in the three encodings and decoding it into
// code points, numeric character references included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "pixlane/text_state.h"

namespace {

// Picks the shortest UTF-8 form by range: 7, 11, 16 or 21 payload bits, six to each trailing byte.
// For 0x2022 the third branch gives 0xE0|2, 0x80|0, 0x80|0x22, that is E2 80 A2, which decodeUtf8
// later turns back into 0x2022.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Reads one UTF-16 character, pairing surrogates; a lone half gives U+FFFD.
uint32_t nextUtf16(const char16_t*& p) {
    // The caller's pointer moves on by one unit here, and by a second one below only when a pair
    // is complete.
    const uint32_t c = *p++;
    // Looking at the next unit is in bounds even at the end of the string: the terminating zero
    // fails the low-half test and is not consumed. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && *p >= 0xDC00 && *p < 0xE000) {
        return 0x10000 + ((c - 0xD800) << 10) + (uint32_t(*p++) - 0xDC00);
    }
    return (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c;
}

// The loop has no step of its own because nextUtf16 advances s. The text is appended, so what out
// already holds stays.
void appendUtf16AsUtf8(std::string& out, const char16_t* s) {
    while (*s) appendUtf8(out, nextUtf16(s));
}

// printf for a UTF-16 format whose %s arguments are UTF-16: the text is
// written as UTF-8 and every conversion other than %s / %c goes through
// snprintf with the same conversion.
void formatUtf16(std::string& out, const char16_t* f, va_list args) {
    char spec[48];
    // Receives one converted number, pointer or character; anything past 511 bytes is cut. %s does
    // not use it and sizes its own buffer.
    char piece[512];
    while (*f) {
        if (*f != u'%') {
            appendUtf8(out, nextUtf16(f));
            continue;
        }
        // Remembers the percent sign so that an unfinished or unknown conversion can be copied to
        // the output from its beginning.
        const char16_t* start = f++;
        if (*f == u'%') {
            out += '%';
            ++f;
            continue;
        }
        // Collect the conversion in ASCII: flags, width, precision, length.
        size_t n = 0;
        spec[n++] = '%';
        // Star values precede the converted value in the argument list, so they are fetched while
        // the specification is being read. For "%*.*f" stars[0] is the width and stars[1] the
        // precision.
        int stars[2];
        int starCount = 0;
        bool longDouble = false;
        int longs = 0, shorts = 0;
        bool sizeT = false, maxT = false, ptrdiffT = false;
        while (*f && n < sizeof spec - 2) {
            const char16_t c = *f;
            if (c == u'*') {
                if (starCount < 2) stars[starCount++] = va_arg(args, int);
            } else if (c == u'l') {
                ++longs;
            } else if (c == u'h') {
                ++shorts;
            } else if (c == u'L' || c == u'q') {
                longDouble = true;
            } else if (c == u'z') {
                sizeT = true;
            } else if (c == u'j') {
                maxT = true;
            } else if (c == u't') {
                ptrdiffT = true;
            } else if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' ||
                         c == u' ' || c == u'#' || c == u'\'')) {
                break;
            }
            // Length modifiers are only noted, not copied, because emit puts back the one that
            // matches the type actually fetched. "%5ld" leaves "%5" here with longs at 1, and emit
            // completes it to "%5ld".
            if (c != u'l' && c != u'h' && c != u'L' && c != u'q' && c != u'z' && c != u'j' &&
                c != u't') {
                spec[n++] = char(c);
            }
            ++f;
        }
        const char16_t conv = *f;
        if (!conv) {
            // A cut-off conversion is printed as it stands.
            for (const char16_t* p = start; p < f;) appendUtf8(out, nextUtf16(p));
            break;
        }
        // Stepping past the conversion character before the switch lets the default case copy
        // everything from start up to f with that character included.
        ++f;
        int len = 0;
        // Completes spec with the length modifier and conversion, then formats one value. It is
        // generic so that the value reaches snprintf with exactly the type va_arg read, as a
        // variadic call requires. A negative result from snprintf appends nothing.
        auto emit = [&](auto value, const char* lengthMod) {
            size_t m = n;
            for (const char* l = lengthMod; *l; ++l) spec[m++] = *l;
            spec[m++] = char(conv);
            spec[m] = 0;
            // The number of extra int arguments must equal the number of stars kept in spec,
            // otherwise snprintf would read the value as a width.
            if (starCount == 2) {
                len = snprintf(piece, sizeof piece, spec, stars[0], stars[1], value);
            } else if (starCount == 1) {
                len = snprintf(piece, sizeof piece, spec, stars[0], value);
            } else {
                len = snprintf(piece, sizeof piece, spec, value);
            }
            if (len > 0)
                out.append(piece, size_t(len) < sizeof piece ? size_t(len) : sizeof piece - 1);
        };
        switch (conv) {
            case u'd':
            case u'i':
                // The type given to va_arg has to match what the caller's argument became when
                // passed: short and char arrive promoted to int, so "h" and "hh" fetch an int and
                // leave the narrowing to snprintf.
                if (longs >= 2)
                    emit(va_arg(args, long long), "ll");
                else if (longs == 1)
                    emit(va_arg(args, long), "l");
                else if (sizeT)
                    emit(va_arg(args, ptrdiff_t), "z");
                else if (maxT)
                    emit(va_arg(args, intmax_t), "j");
                else if (ptrdiffT)
                    emit(va_arg(args, ptrdiff_t), "t");
                else if (shorts >= 2)
                    emit(va_arg(args, int), "hh");
                else if (shorts == 1)
                    emit(va_arg(args, int), "h");
                else
                    emit(va_arg(args, int), "");
                break;
            case u'u':
            case u'x':
            case u'X':
            case u'o':
                // Same order of tests as the signed case, with the unsigned counterpart of each
                // type.
                if (longs >= 2)
                    emit(va_arg(args, unsigned long long), "ll");
                else if (longs == 1)
                    emit(va_arg(args, unsigned long), "l");
                else if (sizeT)
                    emit(va_arg(args, size_t), "z");
                else if (maxT)
                    emit(va_arg(args, uintmax_t), "j");
                else if (ptrdiffT)
                    emit(va_arg(args, size_t), "t");
                else if (shorts >= 2)
                    emit(va_arg(args, unsigned), "hh");
                else if (shorts == 1)
                    emit(va_arg(args, unsigned), "h");
                else
                    emit(va_arg(args, unsigned), "");
                break;
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                // A float argument arrives as double, so only the long double modifier changes the
                // type fetched; a single "l" has no effect here.
                if (longDouble)
                    emit(va_arg(args, long double), "L");
                else
                    emit(va_arg(args, double), "");
                break;
            case u'p':
                emit(va_arg(args, void*), "");
                break;
            // Goes through "%s" because one UTF-16 unit may need up to three UTF-8 bytes. Padding
            // therefore counts bytes: "%3c" with U+00E9, two bytes long, gets one space.
            case u'c': {
                std::string one;
                appendUtf8(one, uint32_t(va_arg(args, int)) & 0xFFFF);
                spec[n] = 's';
                spec[n + 1] = 0;
                const std::string& s = one;
                if (starCount == 1)
                    len = snprintf(piece, sizeof piece, spec, stars[0], s.c_str());
                else
                    len = snprintf(piece, sizeof piece, spec, s.c_str());
                if (len > 0)
                    out.append(piece, size_t(len) < sizeof piece ? size_t(len) : sizeof piece - 1);
                break;
            }
            // Converts the argument to UTF-8 first and lets snprintf apply width and precision to
            // those bytes. A null pointer prints as "(null)".
            case u's': {
                const char16_t* s = va_arg(args, const char16_t*);
                std::string text;
                appendUtf16AsUtf8(text, s ? s : u"(null)");
                spec[n] = 's';
                spec[n + 1] = 0;
                // Names may be long: size the output by the text itself.
                std::string buffer(
                    text.size() + 64 + (starCount ? size_t(stars[0] > 0 ? stars[0] : 0) : 0), '\0');
                if (starCount == 2)
                    len =
                        snprintf(&buffer[0], buffer.size(), spec, stars[0], stars[1], text.c_str());
                else if (starCount == 1)
                    len = snprintf(&buffer[0], buffer.size(), spec, stars[0], text.c_str());
                else
                    len = snprintf(&buffer[0], buffer.size(), spec, text.c_str());
                // snprintf returns the length the full result would have had, so it is limited to
                // what the buffer holds without its terminator.
                if (len > 0) out.append(buffer.data(), std::min(size_t(len), buffer.size() - 1));
                break;
            }
            // The pointer still has to be taken from the list, or the conversions after it would
            // read the wrong arguments.
            case u'n':
                (void)va_arg(args, void*);  // never written: the text is ours
                break;
            // An unknown conversion is shown literally, so "%y" prints "%y", and no value is
            // fetched for it.
            default:
                for (const char16_t* p = start; p < f;) appendUtf8(out, nextUtf16(p));
                break;
        }
    }
}

// Turns bytes into code points and never fails: a byte that does not begin a valid sequence
// becomes the Latin-1 character of the same value. Results are appended to out, which finish
// empties beforehand.
void decodeUtf8(const std::string& in, std::u32string& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        // Counts the trailing bytes the lead byte announces. C0 and C1 are left out since they
        // could only start overlong forms, and F5 upwards would exceed 0x10FFFF.
        const int extra = c >= 0xC2 && c < 0xE0   ? 1
                          : c >= 0xE0 && c < 0xF0 ? 2
                          : c >= 0xF0 && c < 0xF5 ? 3
                                                  : 0;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // trailing bytes. E2 80 A2 starts as 2, becomes 0x80, then 0x2022.
        uint32_t code = c & (0x3Fu >> extra);
        bool valid = extra > 0 && i + size_t(extra) < n;
        for (int k = 1; valid && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (s[i + k] & 0x3F);
        }
        // The smallest value that needs this many bytes; anything lower is an overlong form and is
        // refused, as with E0 80 80.
        const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            out += char32_t(c);  // ASCII, or a stray byte read as Latin-1
            // Only one byte is given up, so the bytes after it get their own chance to start a
            // valid sequence.
            ++i;
            continue;
        }
        out += char32_t(code);
        i += size_t(extra) + 1;
    }
}

// Replaces "&#NNN;" and "&#xHHH;" by the character they name.
void decodeReferences(std::u32string& text) {
    // Rewrites the text in place. The write index w never passes the read index r, because a
    // reference takes at least four characters and leaves one.
    size_t w = 0;
    const size_t n = text.size();
    for (size_t r = 0; r < n;) {
        // "&#1;" is the shortest reference, hence three more characters are required; this also
        // keeps text[p] in range after skipping an "x".
        if (text[r] == U'&' && r + 3 < n && text[r + 1] == U'#') {
            size_t p = r + 2;
            const bool hex = text[p] == U'x' || text[p] == U'X';
            if (hex) ++p;
            uint32_t value = 0;
            size_t digits = 0;
            // Eight digits at most keep value within 32 bits, even for FFFFFFFF. With a ninth
            // digit the semicolon test below fails and the text stays as written.
            for (; p < n && digits < 8; ++p, ++digits) {
                const char32_t c = text[p];
                int d = -1;
                if (c >= U'0' && c <= U'9')
                    d = int(c - U'0');
                else if (hex && c >= U'a' && c <= U'f')
                    d = int(c - U'a') + 10;
                else if (hex && c >= U'A' && c <= U'F')
                    d = int(c - U'A') + 10;
                if (d < 0) break;
                value = value * (hex ? 16 : 10) + uint32_t(d);
            }
            if (digits > 0 && p < n && text[p] == U';' && value > 0 && value <= 0x10FFFF) {
                text[w++] = char32_t(value);
                // Reading resumes after the semicolon and the new character is not examined again,
                // so "&#38;#65;" ends as the literal text "&#65;".
                r = p + 1;
                continue;
            }
        }
        text[w++] = text[r++];
    }
    text.resize(w);
}

// Last step of both entry points: state->formatted is decoded into state->text, replacing the
// previous text. References are resolved after decoding, so they work the same in each encoding
// and also inside inserted arguments.
void finish(TextState* state, int encoding) {
    state->text.clear();
    if (encoding == kPixEncodingLatin1) {
        // Reading each byte as unsigned char keeps 0x80 to 0xFF at their Latin-1 values instead of
        // sign-extending them.
        for (unsigned char c : state->formatted) state->text += char32_t(c);
    } else {
        decodeUtf8(state->formatted, state->text);
    }
    decodeReferences(state->text);
}

}  // namespace

// Formats into state->formatted and leaves the code points in state->text; both are overwritten by
// the next call. The argument list is used up here, so the caller must not read from it
// afterwards.
void textFormat(TextState* state, int encoding, const char* format, va_list args) {
    std::string& out = state->formatted;
    out.clear();
    if (!format) format = "";
    if (encoding == kPixEncodingUtf16) {
        formatUtf16(out, reinterpret_cast<const char16_t*>(format), args);
        // formatUtf16 has already written UTF-8, so the text is decoded as such and not by the
        // caller's encoding.
        finish(state, kPixEncodingUtf8);
        return;
    }
    char small[1024];
    va_list again;
    // The first vsnprintf consumes args, so a second pass needs its own copy, made beforehand.
    va_copy(again, args);
    const int len = vsnprintf(small, sizeof small, format, args);
    // A length of 1024 or more did not fit beside the terminator. The string is grown to len + 1
    // for the second pass and then trimmed, so the terminator does not become part of the text. A
    // negative length leaves the text empty.
    if (len >= int(sizeof small)) {
        out.resize(size_t(len) + 1);
        vsnprintf(&out[0], out.size(), format, again);
        out.resize(size_t(len));
    } else if (len > 0) {
        out.assign(small, size_t(len));
    }
    va_end(again);
    finish(state, encoding);
}

// Takes UTF-16 without consulting any encoding setting; a null format counts as an empty one.
void textFormat16(TextState* state, const char16_t* format, va_list args) {
    state->formatted.clear();
    formatUtf16(state->formatted, format ? format : u"", args);
    finish(state, kPixEncodingUtf8);
}
