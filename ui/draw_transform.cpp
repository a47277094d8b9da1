// The quarter turn, the smear and the album-art shadow border.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixlane/draw_pixel.h"
#include "ui/draw.h"
#include "ui/draw_kernels.h"

void rotateFrame90(Frame* frame) {
    if (!pixFrameUsable(frame)) return;
    const int w = frame->width, h = frame->height;
    Frame* turned = lNewFrame(frame->lib, h, w, frame->format);
    if (!turned) return;
    for (int r = 0; r < h; ++r) {
        const uint32_t* from = frameRow(frame, r);
        for (int c = 0; c < w; ++c) frameRow(turned, c)[h - 1 - r] = from[c];
    }
    // The frame keeps its identity and takes the turned buffer; the old one
    // leaves with the temporary frame.
    std::swap(frame->pixels, turned->pixels);
    std::swap(frame->width, turned->width);
    std::swap(frame->height, turned->height);
    std::swap(frame->pitch, turned->pitch);
    std::swap(frame->bufferLength, turned->bufferLength);
    std::swap(frame->format, turned->format);
    lDeleteFrame(turned);
}

namespace {

// One smoothing step for n channels side by side: acc += (c * 16 - acc) / 2
// (arithmetic shift), and each channel takes acc / 16. Sums stay within
// +-4080, so 16-bit lanes hold them and the loop vectorises.
inline void smoothBytes(int16_t* __restrict acc, uint8_t* __restrict c, int n) {
    for (int k = 0; k < n; ++k) {
        const int16_t step = int16_t(int16_t(c[k] << 4) - acc[k]);
        acc[k] = int16_t(acc[k] + (step >> 1));
        c[k] = uint8_t(acc[k] >> 4);
    }
}

inline void seedBytes(int16_t* acc, const uint8_t* c, int n) {
    for (int k = 0; k < n; ++k) acc[k] = int16_t(c[k] * 16);
}

// Down (yTo > yFrom) or up a block of columns, a whole row at a time: every
// byte of a row is a channel with its own accumulator.
void sweepColumns(Frame* f, int x1, int x2, int yFrom, int yTo) {
    const int kChunk = 2048;  // bytes of a row handled per round, on the stack
    int16_t acc[kChunk];
    const int step = yTo >= yFrom ? 1 : -1;
    const size_t first = size_t(x1) * 4, bytes = size_t(x2 - x1 + 1) * 4;
    for (size_t b0 = 0; b0 < bytes; b0 += kChunk) {
        const int n = int(std::min<size_t>(kChunk, bytes - b0));
        seedBytes(acc, f->pixels + size_t(yFrom) * f->pitch + first + b0, n);
        for (int y = yFrom + step; y != yTo + step; y += step) {
            smoothBytes(acc, f->pixels + size_t(y) * f->pitch + first + b0, n);
        }
    }
}

// Right (xTo > xFrom) or left along every row of [y1, y2]. Along a row each
// step waits on the one before, so eight rows are turned on their side into
// a stack buffer, swept there like columns, and put back. `done` columns of
// each group were swept already (their accumulators in `acc`).
void sweepRowsFrom(uint32_t* const* row, int rows, int xFrom, int step, int length, int done,
                   int16_t* acc) {
    const int kRows = 8, kCols = 128;
    uint32_t side[kCols][kRows];
    for (; done < length; done += kCols) {
        const int n = std::min(kCols, length - done);
        for (int i = 0; i < n; ++i) {
            const int x = xFrom + step * (done + i);
            for (int q = 0; q < kRows; ++q) side[i][q] = row[q][x];
        }
        int i = 0;
        if (done == 0) {
            seedBytes(acc, reinterpret_cast<const uint8_t*>(side[0]), kRows * 4);
            i = 1;
        }
        for (; i < n; ++i) smoothBytes(acc, reinterpret_cast<uint8_t*>(side[i]), kRows * 4);
        for (int k = done == 0 ? 1 : 0; k < n; ++k) {
            const int x = xFrom + step * (done + k);
            for (int q = 0; q < rows; ++q) row[q][x] = side[k][q];
        }
    }
}

#if defined(__SSE2__)
// Four pixels of four rows turned on their side: r[q] holds pixels 0..3 of
// row q before, pixel q of rows 0..3 after (the turn is its own inverse).
inline void turn4(__m128i r[4]) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t1);
    r[1] = _mm_unpackhi_epi64(t0, t1);
    r[2] = _mm_unpacklo_epi64(t2, t3);
    r[3] = _mm_unpackhi_epi64(t2, t3);
}

// smoothBytes on the 32 bytes of one column of eight rows: a holds rows
// 0..3, b rows 4..7; acc the 32 accumulators in the same order.
inline void smoothColumn(__m128i* a, __m128i* b, __m128i acc[4], bool seed) {
    const __m128i z = _mm_setzero_si128();
    __m128i v[4] = {_mm_unpacklo_epi8(*a, z), _mm_unpackhi_epi8(*a, z), _mm_unpacklo_epi8(*b, z),
                    _mm_unpackhi_epi8(*b, z)};
    for (int k = 0; k < 4; ++k) {
        const __m128i c16 = _mm_slli_epi16(v[k], 4);
        if (seed) {
            acc[k] = c16;
            continue;
        }
        acc[k] = _mm_add_epi16(acc[k], _mm_srai_epi16(_mm_sub_epi16(c16, acc[k]), 1));
        v[k] = _mm_srai_epi16(acc[k], 4);
    }
    if (seed) return;
    *a = _mm_packus_epi16(v[0], v[1]);
    *b = _mm_packus_epi16(v[2], v[3]);
}

// The sweep of eight rows four columns at a time, turned in registers; the
// columns left over go through sweepRowsFrom with the accumulators reached.
void sweepRowGroup(uint32_t* const* row, int rows, int xFrom, int step, int length) {
    __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                      _mm_setzero_si128()};  // seeded by the first column
    int done = 0;
    for (; done + 4 <= length; done += 4) {
        // The four columns in memory order, whichever way the sweep goes.
        const int left = step > 0 ? xFrom + done : xFrom - done - 3;
        __m128i lo[4], hi[4];
        for (int q = 0; q < 4; ++q) {
            lo[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[q] + left));
            hi[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[q + 4] + left));
        }
        turn4(lo);
        turn4(hi);
        for (int k = 0; k < 4; ++k) {
            const int c = step > 0 ? k : 3 - k;
            smoothColumn(&lo[c], &hi[c], acc, done == 0 && k == 0);
        }
        turn4(lo);
        turn4(hi);
        // Spare lanes repeat the group's last row: only real rows go back.
        for (int q = 0; q < rows; ++q) {
            __m128i* out = reinterpret_cast<__m128i*>(row[q] + left);
            _mm_storeu_si128(out, q < 4 ? lo[q] : hi[q - 4]);
        }
    }
    if (done == length) return;
    alignas(16) int16_t spill[32];
    for (int k = 0; k < 4; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(spill + 8 * k), acc[k]);
    sweepRowsFrom(row, rows, xFrom, step, length, done, spill);
}
#endif

void sweepRows(Frame* f, int y1, int y2, int xFrom, int xTo) {
    const int kRows = 8;
    const int step = xTo >= xFrom ? 1 : -1;
    const int length = std::abs(xTo - xFrom) + 1;
    for (int y = y1; y <= y2; y += kRows) {
        // A last group of fewer rows repeats its last row in the spare
        // lanes; only the real rows are written back.
        const int rows = std::min(kRows, y2 - y + 1);
        uint32_t* row[kRows];
        for (int q = 0; q < kRows; ++q) row[q] = frameRow(f, y + std::min(q, rows - 1));
#if defined(__SSE2__)
        sweepRowGroup(row, rows, xFrom, step, length);
#else
        int16_t acc[kRows * 4];
        sweepRowsFrom(row, rows, xFrom, step, length, 0, acc);
#endif
    }
}

}  // namespace

void smearRect(Frame* frame, int x1, int y1, int x2, int y2, int passes) {
    if (!pixFrameUsable(frame) || passes <= 0) return;
    x2 = std::min(x2, frame->width - 1);
    x1 = std::max(x1, 0);
    if (x2 < x1) return;
    y2 = std::min(y2, frame->height - 1);
    y1 = std::max(y1, 0);
    if (y2 < y1) return;
    for (int p = 0; p < passes; ++p) {
        sweepColumns(frame, x1, x2, y1, y2);
        sweepRows(frame, y1, y2, x1, x2);
        sweepColumns(frame, x1, x2, y2, y1);
        sweepRows(frame, y1, y2, x2, x1);
    }
}

void smearFrame(Frame* frame, int passes) {
    if (!frame) return;
    smearRect(frame, 0, 0, frame->width - 1, frame->height - 1, passes);
}

namespace {
// One piece of the shadow: source area (x1, y1)-(x2, y2) of img to (dx, dy).
using ShadowPiece = void (*)(const Frame* img, Frame* dst, int dx, int dy, int x1, int y1, int x2,
                             int y2);

void copyPiece(const Frame* img, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2) {
    lCopyArea(img, dst, dx, dy, x1, y1, x2, y2);
}

// By each source pixel's alpha, clipped to both frames.
void blendPiece(const Frame* img, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2) {
    x2 = std::min(x2, img->width - 1);
    y2 = std::min(y2, img->height - 1);
    if (dx < 0) x1 -= dx, dx = 0;
    if (dy < 0) y1 -= dy, dy = 0;
    const int cols = std::min(x2 - x1 + 1, dst->width - dx);
    if (x1 < 0 || y1 < 0 || cols <= 0) return;
    for (int r = 0; r <= y2 - y1 && dy + r < dst->height; ++r)
        kernelBlendRow(frameRow(dst, dy + r) + dx, frameRow(img, y1 + r) + x1, cols);
}

void tileArtShadow(const Frame* img, Frame* dst, int x, int y, int w, int h, ShadowPiece piece) {
    if (!pixFrameUsable(img) || !pixFrameUsable(dst)) return;
    const int iw = img->width, ih = img->height;
    const int bottom = y + h - 16, right = x + w - 16;
    // Bottom: right corner, the edge tiles, a partial tile, the left corner.
    piece(img, dst, right, bottom, 32, 32, iw - 1, ih - 1);
    const int n = int(w * 0.0625 - 2.0);
    for (int k = 0; k < n; ++k) piece(img, dst, x + 16 + 16 * k, bottom, 23, 32, 38, ih - 1);
    if (w % 16 != 0) piece(img, dst, x + 16 + 16 * n, bottom, 23, 32, 22 + w % 16, ih - 1);
    piece(img, dst, x - 16, bottom, 0, 32, 31, ih - 1);
    // Right: top corner, the edge tiles, a partial tile.
    piece(img, dst, right, y - 16, 32, 0, iw - 1, 31);
    const int m = int(h * 0.0625 - 2.0);
    for (int k = 0; k < m; ++k) piece(img, dst, right, y + 16 + 16 * k, 32, 23, iw - 1, 38);
    if (h % 16 != 0) piece(img, dst, right, y + 16 + 16 * m, 32, 23, iw - 1, 22 + h % 16);
}
}  // namespace

void drawArtShadowImage(const Frame* img, Frame* dst, int x, int y, int w, int h) {
    tileArtShadow(img, dst, x, y, w, h, copyPiece);
}

void blendArtShadowImage(const Frame* img, Frame* dst, int x, int y, int w, int h) {
    tileArtShadow(img, dst, x, y, w, h, blendPiece);
}
