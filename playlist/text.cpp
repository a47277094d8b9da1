/*
 * Compares, copies and searches C strings, changing case for ASCII letters alone so that UTF-8
 * bytes pass through as they are. The comparisons share one bounded loop. A search folds its
 * needle once, then folds the hay byte by byte while scanning, and whoever prepares a needle holds
 * its memory until textNeedleFree.
 */
#include "playlist/text.h"

#include <cstdlib>
#include <cstring>

size_t textCutLength(const char* src, size_t srcLen, size_t limit) {
    if (srcLen <= limit) return srcLen;
    // src[n] is the first byte left out; if it continues a character, the cut moves back to that
    // character's lead byte. With one two-byte character and limit 1, src[1] is a continuation
    // byte, so the result is 0.
    size_t n = limit;
    // Step back over continuation bytes so a character is never split.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    return n;
}

size_t textCopy(char* dst, size_t len, const char* src) {
    if (!dst || len == 0) return 0;
    dst[0] = '\0';
    if (!src) return 0;
    // strnlen looks at one byte more than fits, so a longer src is noticed without reading to its
    // end.
    size_t n = textCutLength(src, strnlen(src, len), len - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

char* textDup(const char* src) {
    if (!src) return nullptr;
    size_t n = strlen(src) + 1;
    char* out = static_cast<char*>(malloc(n));
    if (out) memcpy(out, src, n);
    return out;
}

int textCompareFoldN(const char* a, const char* b, size_t n) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (; n > 0; --n, ++x, ++y) {
        int d = textFold(*x) - textFold(*y);
        // A zero byte here means both texts end together, so n may exceed their lengths.
        if (d != 0 || *x == 0) return d;
    }
    return 0;
}

int textCompareFold(const char* a, const char* b) {
    return textCompareFoldN(a, b, SIZE_MAX);
}

bool textEqualFold(const char* a, const char* b) {
    if (!a || !b) return false;
    return textCompareFold(a, b) == 0;
}

bool textNeedleInit(TextNeedle* needle, const char* text) {
    size_t n = text ? strlen(text) : 0;
    // Even null or empty text gets one byte, so a null result can only mean lack of memory.
    char* folded = static_cast<char*>(malloc(n + 1));
    if (!folded) return false;
    for (size_t i = 0; i < n; ++i) folded[i] = textFold(text[i]);
    folded[n] = '\0';
    needle->folded = folded;
    needle->length = n;
    return true;
}

void textNeedleFree(TextNeedle* needle) {
    free(const_cast<char*>(needle->folded));
    needle->folded = nullptr;
}

bool textContainsFold(const char* hay, const TextNeedle& needle) {
    if (!hay || !*hay) return false;
    size_t n = needle.length;
    if (n == 0) return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(hay);
    const unsigned char* k = reinterpret_cast<const unsigned char*>(needle.folded);
    unsigned char first = k[0];
    for (; *p; ++p) {
        if (textFold(*p) != first) continue;
        size_t i = 1;
        while (i < n && p[i] && textFold(p[i]) == k[i]) ++i;
        if (i == n) return true;
        if (!p[i]) return false;  // the rest of hay is shorter than the needle
    }
    return false;
}

bool textFindFold(const char* hay, const char* needle) {
    TextNeedle n;
    if (!textNeedleInit(&n, needle)) return false;
    bool found = textContainsFold(hay, n);
    textNeedleFree(&n);
    return found;
}

bool textEndsWithFold(const char* text, size_t textLen, const char* suffix) {
    size_t n = strlen(suffix);
    // A longer suffix would put the start of the comparison before text.
    if (textLen < n) return false;
    return textCompareFoldN(text + textLen - n, suffix, n) == 0;
}
