#include "media/scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kStackColumns = 4096;

// col[i] = (int)(i * inverse) for i = 0..count-1, capped at `last`. Four
// entries at a time where the processor has the vector unit; the products
// are the same single-precision values either way.
void buildColumns(int32_t* col, int count, float inverse, int32_t last) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(inverse);
    const __m128i cap = _mm_set1_epi32(last);
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    for (; i + 4 <= count; i += 4) {
        __m128i c = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(index), scale));
        // min(c, cap) without SSE4.1
        const __m128i over = _mm_cmpgt_epi32(c, cap);
        c = _mm_or_si128(_mm_and_si128(over, cap), _mm_andnot_si128(over, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + i), c);
        index = _mm_add_epi32(index, four);
    }
#endif
    for (; i < count; ++i)
        col[i] = std::min(static_cast<int32_t>(static_cast<float>(i) * inverse), last);
}

void gatherRow(uint32_t* to, const uint32_t* from, const int32_t* col, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        to[i] = from[col[i]];
        to[i + 1] = from[col[i + 1]];
        to[i + 2] = from[col[i + 2]];
        to[i + 3] = from[col[i + 3]];
        to[i + 4] = from[col[i + 4]];
        to[i + 5] = from[col[i + 5]];
        to[i + 6] = from[col[i + 6]];
        to[i + 7] = from[col[i + 7]];
    }
    for (; i < count; ++i) to[i] = from[col[i]];
}

}  // namespace

void scaleNearest(const Frame* src, int sw, int sh, Frame* dst, int x, int y, int w, int h) {
    if (src == nullptr || dst == nullptr || src->pixels == nullptr || dst->pixels == nullptr)
        return;
    sw = std::min(sw, src->width);
    sh = std::min(sh, src->height);
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;

    // The part of the rectangle that lies on dst.
    const int left = std::max(0, -x), right = std::min(w, dst->width - x);  // columns i
    const int top = std::max(y, 0), bottom = std::min(y + h, dst->height);  // rows r
    if (left >= right || top >= bottom) return;

    const float fx = static_cast<float>(w) / static_cast<float>(sw);
    const float fy = static_cast<float>(h) / static_cast<float>(sh);
    const float inverseX = 1.0f / fx, inverseY = 1.0f / fy;

    int32_t stackColumns[kStackColumns];
    std::vector<int32_t> heapColumns;
    int32_t* col = stackColumns;
    if (right > kStackColumns) {
        heapColumns.resize(static_cast<size_t>(right));
        col = heapColumns.data();
    }
    buildColumns(col, right, inverseX, sw - 1);

    // Full-width rows of the same width map column i to column i: those rows
    // are plain copies.
    bool identity = true;
    for (int i = left; i < right && identity; ++i) identity = col[i] == i;

    const int span = right - left;
    const size_t spanBytes = static_cast<size_t>(span) * 4;
    int previous = -1;
    uint32_t* previousRow = nullptr;
    for (int r = top; r < bottom; ++r) {
        const int sr = std::min(static_cast<int>(static_cast<float>(r - y) * inverseY), sh - 1);
        uint32_t* to = frameRow(dst, r) + x + left;
        if (sr == previous) {
            std::memcpy(to, previousRow, spanBytes);  // an enlarged row repeats
        } else if (identity) {
            std::memcpy(to, frameRow(src, sr) + left, spanBytes);
        } else {
            gatherRow(to, frameRow(src, sr), col + left, span);
        }
        previous = sr;
        previousRow = to;
    }
}

void swapRedBlue(Frame* frame) {
    if (frame == nullptr || frame->pixels == nullptr) return;
    // The sizes are read once: pixel stores could otherwise alias them and
    // keep the loop from being vectorised.
    const int width = frame->width, height = frame->height;
    for (int r = 0; r < height; ++r) {
        uint32_t* row = frameRow(frame, r);
        for (int i = 0; i < width; ++i) {
            const uint32_t p = row[i];
            row[i] = ((p & 0xFF0000u) >> 16) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
        }
    }
}
