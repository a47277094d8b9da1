// Text helpers shared by the playlist library: ASCII case folding, bounded
// copies that always terminate, and case-insensitive search.
#pragma once

#include <cstddef>
#include <cstdint>

/** Size of the caller buffers names, titles and options are read back into
 *  (8 x 260 + 1); the longest text they hold is one byte less. */
constexpr size_t kTextMax = 2081;
/** Size of a buffer that holds any track path: the system's own limit
 *  (PATH_MAX, with the terminator). A longer path is refused, never cut. */
constexpr size_t kPathMax = 4096;

/** ASCII lower case of one byte; other bytes unchanged. */
inline unsigned char textFold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

/** Copies src into dst of `len` bytes: dst is emptied first, then receives at
 *  most len - 1 bytes, cut back to a UTF-8 character boundary, and is always
 *  terminated. A null src leaves dst empty. Returns the bytes copied. */
size_t textCopy(char* dst, size_t len, const char* src);

/** Length of the longest prefix of src (of srcLen bytes) that fits in
 *  `limit` bytes without splitting a UTF-8 character. */
size_t textCutLength(const char* src, size_t srcLen, size_t limit);

/** A malloc'd copy of src, or null (null src or no memory). */
char* textDup(const char* src);

/** ASCII-case-insensitive comparison: <0, 0, >0 like strcmp. */
int textCompareFold(const char* a, const char* b);
/** As textCompareFold over at most n bytes. */
int textCompareFoldN(const char* a, const char* b, size_t n);
/** True when both texts are equal ignoring ASCII case. */
bool textEqualFold(const char* a, const char* b);

/** A needle prepared once for repeated case-insensitive substring tests. */
struct TextNeedle {
    const char* folded;  // the needle in ASCII lower case (owned)
    size_t length;
};
/** Prepares `text`; returns false when there is no memory. */
bool textNeedleInit(TextNeedle* needle, const char* text);
void textNeedleFree(TextNeedle* needle);
/** True when the needle occurs in hay ignoring ASCII case. An empty or null
 *  hay never matches (an empty needle matches any non-empty hay). */
bool textContainsFold(const char* hay, const TextNeedle& needle);
/** One-shot form of textContainsFold. */
bool textFindFold(const char* hay, const char* needle);

/** The ending of a counted noun in a message: "" for exactly one, else
 *  "s" ("1 track", "0 tracks", "2 tracks"). */
inline const char* textPlural(long count) {
    return count == 1 ? "" : "s";
}

/** True when text ends with suffix, ignoring ASCII case. */
bool textEndsWithFold(const char* text, size_t textLen, const char* suffix);
