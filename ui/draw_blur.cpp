// Stack Blur and the drop shadow made with it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/draw.h"

namespace {

// Beyond this the division table alone would take megabytes; a larger
// radius blurs as this one.
const int kMaxBlurRadius = 254;

// The published algorithm keeps the window in a ring; every entry of that
// ring is a (clamped) pixel of the line, so it reads them from the line
// instead. A step removes the oldest pixel x - r, takes in x + r + 1 and
// moves the centre x + 1 from the incoming to the outgoing half.
//
// Along a row every step waits on the one before, so eight rows go side by
// side: their 32 channels are the lanes of one step, which the compiler
// vectorises. The results go to four planes, one per channel.
const int kGroupRows = 8, kLanes = kGroupRows * 4;

void stepLanes(int32_t* __restrict sum, int32_t* __restrict incoming, int32_t* __restrict outgoing,
               const uint8_t* __restrict oldest, const uint8_t* __restrict next,
               const uint8_t* __restrict mid) {
    for (int l = 0; l < kLanes; ++l) {
        const int32_t in = incoming[l] + next[l];
        sum[l] += in - outgoing[l];
        outgoing[l] += mid[l] - oldest[l];
        incoming[l] = in - mid[l];
    }
}

void blurRowGroup(const Frame* f, int y, int r, const uint8_t* table, uint8_t* const planes[4]) {
    const int w = f->width, rows = std::min(kGroupRows, f->height - y);
    const uint32_t* row[kGroupRows];
    for (int q = 0; q < kGroupRows; ++q) row[q] = frameRow(f, y + std::min(q, rows - 1));
    // The pixels at column x of the group's rows, as 32 channel lanes.
    auto gather = [&](int x, uint8_t* lanes) {
        x = std::clamp(x, 0, w - 1);
        for (int q = 0; q < kGroupRows; ++q) memcpy(lanes + 4 * q, row[q] + x, 4);
    };
    int32_t sum[kLanes] = {}, incoming[kLanes] = {}, outgoing[kLanes] = {};
    uint8_t oldest[kLanes], next[kLanes], mid[kLanes];
    for (int i = -r; i <= r; ++i) {
        gather(i, mid);
        const int32_t k = r + 1 - std::abs(i);
        int32_t* half = i > 0 ? incoming : outgoing;
        for (int l = 0; l < kLanes; ++l) {
            sum[l] += mid[l] * k;
            half[l] += mid[l];
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int q = 0; q < rows; ++q) {
            const size_t at = size_t(y + q) * w + x;
            for (int c = 0; c < 4; ++c) planes[c][at] = table[sum[4 * q + c]];
        }
        gather(x - r, oldest);
        gather(x + r + 1, next);
        gather(x + 1, mid);
        stepLanes(sum, incoming, outgoing, oldest, next, mid);
    }
}

// One step of every column's sums (restrict parameters: the compiler
// vectorises only when it knows the rows do not overlap).
void stepColumns(int32_t* __restrict sum, int32_t* __restrict incoming,
                 int32_t* __restrict outgoing, const uint8_t* __restrict oldest,
                 const uint8_t* __restrict next, const uint8_t* __restrict mid, int w) {
    for (int x = 0; x < w; ++x) {
        const int32_t in = incoming[x] + next[x];
        sum[x] += in - outgoing[x];
        outgoing[x] += mid[x] - oldest[x];
        incoming[x] = in - mid[x];
    }
}

// The same steps down the columns of the four channel planes, a whole row
// at a time so that the running sums of all columns move together; each
// row's results go straight to the frame's row.
void blurColumns(uint8_t* const planes[4], int w, int h, int r, const uint8_t* table, int32_t* sums,
                 Frame* frame) {
    auto row = [&](int c, int i) { return planes[c] + size_t(std::clamp(i, 0, h - 1)) * w; };
    memset(sums, 0, sizeof(int32_t) * 12 * size_t(w));
    for (int c = 0; c < 4; ++c) {
        int32_t* sum = sums + size_t(3 * c) * w;
        for (int i = -r; i <= r; ++i) {
            const uint8_t* p = row(c, i);
            const int32_t k = r + 1 - std::abs(i);
            int32_t* half = sum + (i > 0 ? w : 2 * w);
            for (int x = 0; x < w; ++x) {
                sum[x] += p[x] * k;
                half[x] += p[x];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* out = frameRow(frame, y);
        const int32_t* b = sums;
        const int32_t* g = sums + size_t(3) * w;
        const int32_t* rd = sums + size_t(6) * w;
        const int32_t* a = sums + size_t(9) * w;
        for (int x = 0; x < w; ++x) {
            out[x] = uint32_t(table[b[x]]) | uint32_t(table[g[x]]) << 8 |
                     uint32_t(table[rd[x]]) << 16 | uint32_t(table[a[x]]) << 24;
        }
        for (int c = 0; c < 4; ++c) {
            int32_t* sum = sums + size_t(3 * c) * w;
            stepColumns(sum, sum + w, sum + 2 * w, row(c, y - r), row(c, y + r + 1), row(c, y + 1),
                        w);
        }
    }
}

}  // namespace

void stackBlur(Frame* frame, int radius) {
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0 || radius <= 0) return;
    const int r = std::min(radius, kMaxBlurRadius);
    const int w = frame->width, h = frame->height;
    const size_t divisor = size_t(r + 1) * size_t(r + 1);
    // One block: the running sums of the column pass, the four channel
    // planes of the row pass and the division table.
    const size_t sumsBytes = sizeof(int32_t) * 12 * size_t(w);
    const size_t planeBytes = size_t(w) * h, tableBytes = 256 * divisor;
    uint8_t* block = static_cast<uint8_t*>(malloc(sumsBytes + 4 * planeBytes + tableBytes));
    if (!block) return;
    int32_t* sums = reinterpret_cast<int32_t*>(block);
    uint8_t* planes = block + sumsBytes;
    uint8_t* table = planes + 4 * planeBytes;
    for (size_t q = 0; q < 256; ++q) memset(table + q * divisor, int(q), divisor);

    // Planes 0..3 hold blue, green, red and alpha: a pixel's bytes in order.
    uint8_t* const channel[4] = {planes, planes + planeBytes, planes + 2 * planeBytes,
                                 planes + 3 * planeBytes};
    for (int y = 0; y < h; y += kGroupRows) blurRowGroup(frame, y, r, table, channel);
    blurColumns(channel, w, h, r, table, sums, frame);
    free(block);
}

void drawDropShadow(const Frame* image, Frame* dst, int x, int y, uint32_t colour, int radius,
                    int ox, int oy) {
    if (!image || !image->pixels || !dst || !dst->pixels) return;
    Frame* shadow = lNewFrame(image->lib, image->width + 8, image->height + 8, kPixFormatArgb);
    if (!shadow) return;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    for (int r = 0; r < shadow->height; ++r) {
        std::fill(frameRow(shadow, r), frameRow(shadow, r) + shadow->width, rgb);
    }
    for (int r = 0; r < image->height; ++r) {
        const uint32_t* from = frameRow(image, r);
        uint32_t* to = frameRow(shadow, r + 4) + 4;
        for (int c = 0; c < image->width; ++c) to[c] = (from[c] & 0xFF000000u) | rgb;
    }
    stackBlur(shadow, radius);
    blendImage(shadow, dst, x + ox - 4, y + oy - 4, shadow->width - 1, shadow->height - 1);
    blendImage(image, dst, x, y, image->width - 1, image->height - 1);
    lDeleteFrame(shadow);
}
