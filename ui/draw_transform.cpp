// The quarter turn, the smear and the album-art shadow border.
#include <algorithm>
#include <cstring>

#include "pixlane/draw_pixel.h"
#include "ui/draw.h"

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

// One smoothing step of a channel: acc += (c * 16 - acc) / 2 (arithmetic
// shift), and the channel takes acc / 16.
inline void smooth(int& acc, uint8_t& c) {
    acc += (int(c) * 16 - acc) >> 1;
    c = uint8_t(acc >> 4);
}

// Down (step > 0) or up a block of columns, a whole row at a time: every
// byte of a row is a channel with its own accumulator.
void sweepColumns(Frame* f, int x1, int x2, int yFrom, int yTo) {
    const int kChunk = 1024;  // bytes of a row handled per round, on the stack
    int acc[kChunk];
    const int step = yTo >= yFrom ? 1 : -1;
    const size_t first = size_t(x1) * 4, bytes = size_t(x2 - x1 + 1) * 4;
    for (size_t b0 = 0; b0 < bytes; b0 += kChunk) {
        const int n = int(std::min<size_t>(kChunk, bytes - b0));
        const uint8_t* seed = f->pixels + size_t(yFrom) * f->pitch + first + b0;
        for (int k = 0; k < n; ++k) acc[k] = int(seed[k]) * 16;
        for (int y = yFrom + step; y != yTo + step; y += step) {
            uint8_t* row = f->pixels + size_t(y) * f->pitch + first + b0;
            for (int k = 0; k < n; ++k) smooth(acc[k], row[k]);
        }
    }
}

// Right (step > 0) or left along every row of [y1, y2].
void sweepRows(Frame* f, int y1, int y2, int xFrom, int xTo) {
    const int step = xTo >= xFrom ? 1 : -1;
    for (int y = y1; y <= y2; ++y) {
        uint8_t* row = f->pixels + size_t(y) * f->pitch;
        const uint8_t* seed = row + size_t(xFrom) * 4;
        int acc[4] = {seed[0] * 16, seed[1] * 16, seed[2] * 16, seed[3] * 16};
        for (int x = xFrom + step; x != xTo + step; x += step) {
            uint8_t* p = row + size_t(x) * 4;
            for (int k = 0; k < 4; ++k) smooth(acc[k], p[k]);
        }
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

void drawArtShadowImage(const Frame* img, Frame* dst, int x, int y, int w, int h) {
    if (!pixFrameUsable(img) || !pixFrameUsable(dst)) return;
    const int iw = img->width, ih = img->height;
    const int bottom = y + h - 16, right = x + w - 16;
    // Bottom: right corner, the edge tiles, a partial tile, the left corner.
    lCopyArea(img, dst, right, bottom, 32, 32, iw - 1, ih - 1);
    const int n = int(w * 0.0625 - 2.0);
    for (int k = 0; k < n; ++k) lCopyArea(img, dst, x + 16 + 16 * k, bottom, 23, 32, 38, ih - 1);
    if (w % 16 != 0) lCopyArea(img, dst, x + 16 + 16 * n, bottom, 23, 32, 22 + w % 16, ih - 1);
    lCopyArea(img, dst, x - 16, bottom, 0, 32, 31, ih - 1);
    // Right: top corner, the edge tiles, a partial tile.
    lCopyArea(img, dst, right, y - 16, 32, 0, iw - 1, 31);
    const int m = int(h * 0.0625 - 2.0);
    for (int k = 0; k < m; ++k) lCopyArea(img, dst, right, y + 16 + 16 * k, 32, 23, iw - 1, 38);
    if (h % 16 != 0) lCopyArea(img, dst, right, y + 16 + 16 * m, 32, 23, iw - 1, 22 + h % 16);
}
