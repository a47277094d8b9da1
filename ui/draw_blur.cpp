// Stack Blur and the drop shadow made with it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/draw.h"

namespace {

// Beyond this the division table alone would take megabytes; a larger
// radius blurs as this one.
const int kMaxBlurRadius = 254;

// Two channels per 64-bit word, one per 32-bit lane: blue and red in one
// word, green and alpha in the other. Every running sum of the blur stays
// non-negative, so the lanes never borrow from each other.
struct Pair {
    uint64_t rb, ag;
};

inline Pair spread(uint32_t p) {
    return {(p & 0xFFu) | (uint64_t(p & 0xFF0000u) << 16),
            ((p >> 8) & 0xFFu) | (uint64_t(p >> 24) << 32)};
}
inline void add(Pair& a, const Pair& b) {
    a.rb += b.rb, a.ag += b.ag;
}
inline void sub(Pair& a, const Pair& b) {
    a.rb -= b.rb, a.ag -= b.ag;
}
inline void addTimes(Pair& a, const Pair& b, uint64_t k) {
    a.rb += b.rb * k, a.ag += b.ag * k;
}

// The blurred pixel: each channel sum divided through the table.
inline uint32_t divide(const Pair& s, const uint8_t* table) {
    return uint32_t(table[uint32_t(s.rb)]) | (uint32_t(table[uint32_t(s.rb >> 32)]) << 16) |
           (uint32_t(table[uint32_t(s.ag)]) << 8) | (uint32_t(table[uint32_t(s.ag >> 32)]) << 24);
}

struct Sums {
    Pair sum, in, out;
};

// The published algorithm keeps the window in a ring; every entry of that
// ring is a (clamped) pixel of the line, so it reads them from the line
// instead. A step removes the oldest pixel x - r, takes in x + r + 1 and
// moves the centre x + 1 from the incoming to the outgoing half.
void blurLine(const uint32_t* in, size_t inStep, uint32_t* out, size_t outStep, int n, int r,
              const uint8_t* table) {
    auto at = [&](int i) { return in[size_t(std::clamp(i, 0, n - 1)) * inStep]; };
    Sums s{};
    for (int i = -r; i <= r; ++i) {
        const Pair p = spread(at(i));
        addTimes(s.sum, p, uint64_t(r + 1 - std::abs(i)));
        if (i > 0)
            add(s.in, p);
        else
            add(s.out, p);
    }
    for (int x = 0; x < n; ++x) {
        out[size_t(x) * outStep] = divide(s.sum, table);
        sub(s.sum, s.out);
        sub(s.out, spread(at(x - r)));
        add(s.in, spread(at(x + r + 1)));
        add(s.sum, s.in);
        const Pair mid = spread(at(x + 1));
        add(s.out, mid);
        sub(s.in, mid);
    }
}

}  // namespace

void stackBlur(Frame* frame, int radius) {
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0 || radius <= 0) return;
    const int r = std::min(radius, kMaxBlurRadius);
    const int w = frame->width, h = frame->height;
    const size_t divisor = size_t(r + 1) * size_t(r + 1);
    // One block: the running sums of every column (first, for their
    // alignment), the rows' results and the division table.
    const size_t planeBytes = size_t(w) * h * 4, tableBytes = 256 * divisor;
    const size_t sumsBytes = sizeof(Sums) * size_t(w);
    uint8_t* block = static_cast<uint8_t*>(malloc(sumsBytes + planeBytes + tableBytes));
    if (!block) return;
    Sums* cols = reinterpret_cast<Sums*>(block);
    uint32_t* plane = reinterpret_cast<uint32_t*>(block + sumsBytes);
    uint8_t* table = block + sumsBytes + planeBytes;
    for (size_t q = 0; q < 256; ++q) memset(table + q * divisor, int(q), divisor);

    for (int y = 0; y < h; ++y)
        blurLine(frameRow(frame, y), 1, plane + size_t(y) * w, 1, w, r, table);

    // Columns, a whole row at a time: the same steps as blurLine, each
    // column keeping its own sums.
    auto row = [&](int i) { return plane + size_t(std::clamp(i, 0, h - 1)) * w; };
    memset(static_cast<void*>(cols), 0, sumsBytes);
    for (int i = -r; i <= r; ++i) {
        const uint32_t* p = row(i);
        const uint64_t k = uint64_t(r + 1 - std::abs(i));
        for (int x = 0; x < w; ++x) {
            const Pair v = spread(p[x]);
            addTimes(cols[x].sum, v, k);
            if (i > 0)
                add(cols[x].in, v);
            else
                add(cols[x].out, v);
        }
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* out = frameRow(frame, y);
        const uint32_t* oldest = row(y - r);
        const uint32_t* incoming = row(y + r + 1);
        const uint32_t* mid = row(y + 1);
        for (int x = 0; x < w; ++x) {
            Sums& s = cols[x];
            out[x] = divide(s.sum, table);
            sub(s.sum, s.out);
            sub(s.out, spread(oldest[x]));
            add(s.in, spread(incoming[x]));
            add(s.sum, s.in);
            const Pair m = spread(mid[x]);
            add(s.out, m);
            sub(s.in, m);
        }
    }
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
