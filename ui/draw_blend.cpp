// Plain and blended copies, darkening and shading of rectangles.
#include <algorithm>
#include <cstring>

#include "pixlane/draw_pixel.h"  // the channel blend shared with the library
#include "ui/draw.h"
#include "ui/draw_kernels.h"

void copyFrame(const Frame* src, Frame* dst, int x, int y) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return;
    int first = 0;
    // A y of -3 drops the first three source rows and starts at row 0 of dst; a source of three
    // rows or fewer has nothing left to copy.
    if (y < 0) {
        first = -y;
        y = 0;
        if (first >= src->height) return;
    }
    if (y >= dst->height) y = dst->height - 1;
    const int rows = std::min(src->height - first, dst->height - y);
    // Callers keep the frame inside horizontally; columns outside are cut
    // rather than written past the row.
    const int skip = x < 0 ? -x : 0;
    // With x = -5, a 20-wide source and a 10-wide dst this gives min(20, 15) - 5 = 10, so source
    // columns 5 to 14 land on 0 to 9.
    const int cols = std::min(src->width, dst->width - x) - skip;
    if (cols <= 0) return;
    for (int i = 0; i < rows; ++i) {
        memmove(frameRow(dst, y + i) + x + skip, frameRow(src, first + i) + skip, size_t(cols) * 4);
    }
}

void blendImage(const Frame* src, Frame* dst, int x, int y, int x2, int y2) {
    if (!pixFrameUsable(src) || !pixFrameUsable(dst)) return;
    x2 = std::min(x2, src->width - 1);
    y2 = std::min(y2, src->height - 1);
    // 64-bit positions keep the negations and differences below from overflowing at extreme
    // coordinates.
    int64_t sx = 0, sy = 0, tx = x, ty = y;
    if (tx < 0) sx = -tx, tx = 0;
    if (ty < 0) sy = -ty, ty = 0;
    // x2 and y2 are inclusive, hence the + 1: x = -4 and x2 = 9 leave source columns 4 to 9, six
    // at most.
    const int64_t cols = std::min<int64_t>(x2 - sx + 1, dst->width - tx);
    const int64_t rows = std::min<int64_t>(y2 - sy + 1, dst->height - ty);
    if (cols <= 0 || rows <= 0) return;
    for (int64_t r = 0; r < rows; ++r) {
        kernelBlendRow(frameRow(dst, int(ty + r)) + tx, frameRow(src, int(sy + r)) + sx, int(cols));
    }
}

void darkenRect(Frame* frame, int x1, int y1, int x2, int y2) {
    if (!pixFrameUsable(frame)) return;
    int64_t left = x1, right = x2, top = y1, bottom = y2;
    if (left > right || top > bottom) return;
    if (!pixClipSpan(left, right, frame->width) || !pixClipSpan(top, bottom, frame->height)) return;
    for (int64_t y = top; y <= bottom; ++y) {
        uint32_t* row = frameRow(frame, int(y));
        // The shift pushes each byte's lowest bit into the byte below, and the mask removes it
        // along with alpha: 0xFF8040FF becomes 0x0040207F.
        for (int64_t x = left; x <= right; ++x) row[x] = (row[x] >> 1) & 0x007F7F7Fu;
    }
}

void shadeRect(Frame* frame, int x1, int y1, int x2, int y2, int mode) {
    static const uint32_t kKeep[5] = {256, 192, 128, 96, 64};  // of 256, per fill mode
    if (!pixFrameUsable(frame) || mode < 1 || mode > 4) return;
    int64_t left = x1, right = x2, top = y1, bottom = y2;
    if (!pixClipSpan(left, right, frame->width) || !pixClipSpan(top, bottom, frame->height)) return;
    const uint32_t keep = kKeep[mode];
    for (int64_t y = top; y <= bottom; ++y) {
        uint32_t* row = frameRow(frame, int(y));
        for (int64_t x = left; x <= right; ++x) {
            const uint32_t p = row[x];
            // Red and blue share one multiplication: blue's product is at most 255 * 192 = 48960,
            // so it cannot carry into red. The second mask drops red's fraction bits. In mode 1 a
            // channel of 200 becomes 150.
            const uint32_t rb = (((p & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu;
            const uint32_t g = (((p & 0x0000FF00u) * keep) >> 8) & 0x0000FF00u;
            row[x] = (p & 0xFF000000u) | rb | g;
        }
    }
}
