#include "pixlane/web/web_wire.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kOpIndex = 0x00, kOpDiff = 0x40, kOpLuma = 0x80, kOpRun = 0xC0, kOpRgb = 0xFE;
constexpr int kRunMax = 62;

inline int slotOf(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<int>((r * 3 + g * 5 + b * 7 + 255 * 11) % 64);
}

void putU16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int getU16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

int getI16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(getU16(p)));
}

uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A picture is coded in chunks of a row: first, four pixels at a time, which
// pixels repeat the one before and the codes every other pixel would take
// without the table; then, pixel by pixel, the table and the runs.
constexpr int kChunk = 64;

struct ChunkCodes {
    uint32_t code[kChunk + 8];  // little endian, the first `length` bytes count
    uint32_t length[kChunk + 8];
    uint32_t slot[kChunk + 8];
    uint64_t repeats;  // bit i: pixel i repeats the one before
};

// Eight pixels' worth of lanes; the compiler makes them AVX2 in
// chunkCodesAvx2 and SSE2 pairs in chunkCodesPlain.
typedef uint32_t Lanes __attribute__((vector_size(32)));
typedef uint8_t LaneBytes __attribute__((vector_size(32)));
typedef int32_t LaneMasks __attribute__((vector_size(32)));
constexpr int kLanes = 8;

// Fills codes for the n pixels (1..kChunk) at row, coming after `before`.
__attribute__((always_inline)) inline void chunkCodesBody(const uint32_t* row, int n,
                                                          uint32_t before, ChunkCodes* c) {
    uint64_t repeats = 0;
    for (int i = 0; i < n; i += kLanes) {
        // The pixels and the ones before them straight from the row; the
        // first lanes of the chunk and its last pixels (short of eight)
        // through a copy, never reading past the row.
        Lanes px, prev;
        if (i > 0 && i + kLanes <= n) {
            std::memcpy(&px, row + i, sizeof px);
            std::memcpy(&prev, row + i - 1, sizeof prev);
        } else {
            uint32_t part[kLanes + 1] = {};
            part[0] = i > 0 ? row[i - 1] : before;
            std::memcpy(part + 1, row + i, static_cast<size_t>(std::min(kLanes, n - i)) * 4);
            std::memcpy(&px, part + 1, sizeof px);
            std::memcpy(&prev, part, sizeof prev);
        }
        px &= 0xFFFFFF;
        prev &= 0xFFFFFF;
        const LaneMasks same = px == prev;
        unsigned bits = 0;
        for (int k = 0; k < kLanes; ++k) bits |= static_cast<unsigned>(same[k] & 1) << k;
        repeats |= static_cast<uint64_t>(bits) << i;
        if (bits == 0xFF) continue;
        // The differences per byte (blue, green, red), wrapping as the
        // decoder's do.
        const Lanes d = (Lanes)((LaneBytes)px - (LaneBytes)prev);
        const Lanes t = (Lanes)((LaneBytes)d + (LaneBytes)(Lanes{} + 0x020202));
        const LaneMasks small = (t & 0xFCFCFC) == 0;
        const Lanes smallCode = kOpDiff | ((t >> 12) & 0x30) | ((t >> 6) & 0x0C) | (t & 0x03);
        // Red and blue against green: blue - green, green, red - green.
        const Lanes g = (d >> 8) & 0xFF;
        const Lanes e =
            (Lanes)((LaneBytes)d - (LaneBytes)(g | g << 16) + (LaneBytes)(Lanes{} + 0x082008));
        const LaneMasks luma = (e & 0xF0C0F0) == 0;
        const Lanes lumaCode = kOpLuma | ((e >> 8) & 0x3F) | (e & 0x0F) << 8 | ((e >> 4) & 0xF000);
        // kOpRgb, then red, green, blue.
        const Lanes rgbCode = kOpRgb | px << 24 | ((px << 8) & 0xFF0000) | ((px >> 8) & 0xFF00);
        const Lanes isSmall = (Lanes)small;
        const Lanes isLuma = (Lanes)luma & ~isSmall;
        const Lanes code =
            (isSmall & smallCode) | (isLuma & lumaCode) | (~(isSmall | isLuma) & rgbCode);
        const Lanes length = 4 - ((isSmall & 3) | (isLuma & 2));
        // slotOf: r * 3 + g * 5 + b * 7 + 255 * 11, modulo 64.
        const Lanes r = px >> 16, gr = (px >> 8) & 0xFF, b = px & 0xFF;
        const Lanes slot = (r * 3 + gr * 5 + b * 7 + 255 * 11) & 63;
        std::memcpy(c->code + i, &code, sizeof code);
        std::memcpy(c->length + i, &length, sizeof length);
        std::memcpy(c->slot + i, &slot, sizeof slot);
    }
    c->repeats = n == kChunk ? repeats : repeats & ((uint64_t{1} << n) - 1);
}

// The same body built twice and picked once at run time. Not an ifunc
// (target_clones): its resolver runs while the program is relocated, before
// a sanitizer's runtime is set up.
__attribute__((target("avx2"))) void chunkCodesAvx2(const uint32_t* row, int n, uint32_t before,
                                                    ChunkCodes* c) {
    chunkCodesBody(row, n, before, c);
}

void chunkCodesPlain(const uint32_t* row, int n, uint32_t before, ChunkCodes* c) {
    chunkCodesBody(row, n, before, c);
}

using ChunkCodesFn = void (*)(const uint32_t*, int, uint32_t, ChunkCodes*);

ChunkCodesFn chunkCodesFor() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? chunkCodesAvx2 : chunkCodesPlain;
}

inline void putU32(uint8_t* p, uint32_t v) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    std::memcpy(p, bytes, 4);
}

inline uint8_t* putRun(uint8_t* p, int run) {
    for (; run >= kRunMax; run -= kRunMax) *p++ = static_cast<uint8_t>(kOpRun | (kRunMax - 1));
    if (run > 0) *p++ = static_cast<uint8_t>(kOpRun | (run - 1));
    return p;
}

}  // namespace

bool webInputDecode(const uint8_t* data, size_t length, WebInput* out) {
    if (data == nullptr || out == nullptr || length == 0 || length > kWebInputMaxBytes)
        return false;
    WebInput in{};
    in.type = data[0];
    switch (in.type) {
        case kWebInTouch:
            if (length != 6) return false;
            in.kind = data[1];
            if (in.kind != 0 && in.kind != 1 && in.kind != 3) return false;
            in.x = getI16(data + 2);
            in.y = getI16(data + 4);
            break;
        case kWebInSoftKey:
            if (length != 2 || data[1] >= kWebSoftKeyCount) return false;
            in.code = data[1];
            break;
        case kWebInCharacter: {
            if (length != 5) return false;
            const uint32_t c = getU32(data + 1);
            if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
            in.code = static_cast<int32_t>(c);
            break;
        }
        case kWebInKeyDown:
            if (length != 2 || !(data[1] == 27 || (data[1] >= 33 && data[1] <= 46))) return false;
            in.code = data[1];
            break;
        case kWebInConsole:
        case kWebInHeartbeat:
            if (length != 1) return false;
            break;
        default:
            return false;
    }
    *out = in;
    return true;
}

size_t webPictureBound(int w, int h) {
    // Four bytes a pixel at most; the coder stores a whole word past the last
    // code it keeps.
    return kWebPictureHeaderBytes + static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + 4;
}

size_t webPictureEncode(const Frame* frame, WebRect r, uint8_t* out) {
    uint8_t* p = out;
    *p++ = kWebMsgPicture;
    putU16(p, r.x);
    putU16(p + 2, r.y);
    putU16(p + 4, r.w);
    putU16(p + 6, r.h);
    p += 8;
    uint32_t table[64] = {};
    uint32_t prev = 0;
    // Runs go on across chunks and rows: the rows follow each other in the
    // stream.
    int run = 0;
    ChunkCodes c;
    static const ChunkCodesFn chunkCodes = chunkCodesFor();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* row = frameRow(frame, y) + r.x;
        for (int x0 = 0; x0 < r.w; x0 += kChunk) {
            const int n = std::min(kChunk, r.w - x0);
            chunkCodes(row + x0, n, prev, &c);
            prev = row[x0 + n - 1] & 0xFFFFFFu;
            const uint64_t all = n == kChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
            uint64_t coded = ~c.repeats & all;
            int next = 0;  // the first pixel not yet in the stream
            while (coded != 0) {
                const int i = __builtin_ctzll(coded);
                coded &= coded - 1;
                run += i - next;
                next = i + 1;
                if (run > 0) {
                    p = putRun(p, run);
                    run = 0;
                }
                // A colour in the table goes as its slot; every coded colour
                // goes into the table. Stored whole, counted by length (the
                // buffer holds four bytes a pixel).
                const uint32_t px = row[x0 + i] & 0xFFFFFFu, slot = c.slot[i];
                const bool seen = table[slot] == px;
                table[slot] = px;
                putU32(p, seen ? kOpIndex | slot : c.code[i]);
                p += seen ? 1 : c.length[i];
            }
            run += n - next;
        }
    }
    return static_cast<size_t>(putRun(p, run) - out);
}

size_t webMovingEncode(void* jpeg, const Frame* frame, WebRect r, uint8_t* out, size_t room) {
    if (jpeg == nullptr || room <= kWebPictureHeaderBytes) return 0;
    out[0] = kWebMsgMoving;
    putU16(out + 1, r.x);
    putU16(out + 3, r.y);
    putU16(out + 5, r.w);
    putU16(out + 7, r.h);
    // The frame's words are bytes blue, green, red, alpha in memory: BGRX.
    const unsigned char* first = reinterpret_cast<const unsigned char*>(frameRow(frame, r.y) + r.x);
    unsigned char* body = out + kWebPictureHeaderBytes;
    unsigned long length = static_cast<unsigned long>(room - kWebPictureHeaderBytes);
    if (tjCompress2(static_cast<tjhandle>(jpeg), first, r.w, frame->pitch, r.h, TJPF_BGRX, &body,
                    &length, TJSAMP_420, 80, TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0)
        return 0;
    return kWebPictureHeaderBytes + length;
}

bool webPictureDecode(const uint8_t* data, size_t length, uint32_t* pixels, int w, int h) {
    if (data == nullptr || length < kWebPictureHeaderBytes || data[0] != kWebMsgPicture)
        return false;
    const int rx = getU16(data + 1), ry = getU16(data + 3);
    const int rw = getU16(data + 5), rh = getU16(data + 7);
    if (rx + rw > w || ry + rh > h) return false;
    const uint8_t* p = data + kWebPictureHeaderBytes;
    const uint8_t* end = data + length;
    uint32_t table[64] = {};
    uint32_t px = 0;
    int run = 0;
    for (int y = ry; y < ry + rh; ++y) {
        for (int x = rx; x < rx + rw; ++x) {
            if (run > 0) {
                --run;
            } else {
                if (p >= end) return false;
                const uint8_t op = *p++;
                if (op == kOpRgb) {
                    if (end - p < 3) return false;
                    px = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
                    p += 3;
                } else if ((op & 0xC0) == kOpIndex) {
                    px = table[op & 0x3F];
                } else if ((op & 0xC0) == kOpDiff) {
                    const int r = (((px >> 16) & 0xFF) + ((op >> 4) & 3) - 2) & 0xFF;
                    const int g = (((px >> 8) & 0xFF) + ((op >> 2) & 3) - 2) & 0xFF;
                    const int b = ((px & 0xFF) + (op & 3) - 2) & 0xFF;
                    px = static_cast<uint32_t>(r << 16 | g << 8 | b);
                } else if ((op & 0xC0) == kOpLuma) {
                    if (p >= end) return false;
                    const int dg = (op & 0x3F) - 32;
                    const int drg = (*p >> 4) - 8, dbg = (*p & 0x0F) - 8;
                    ++p;
                    const int r = (((px >> 16) & 0xFF) + dg + drg) & 0xFF;
                    const int g = (((px >> 8) & 0xFF) + dg) & 0xFF;
                    const int b = ((px & 0xFF) + dg + dbg) & 0xFF;
                    px = static_cast<uint32_t>(r << 16 | g << 8 | b);
                } else if (op != 0xFF) {
                    // A run: this pixel and `run` more repeat the one before.
                    run = op & 0x3F;
                } else {
                    return false;
                }
                table[slotOf(px)] = px;
            }
            pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | px;
        }
    }
    return p == end && run == 0;
}

namespace {
bool rowSpan(const uint32_t* a, const uint32_t* b, int w, int* left, int* right) {
    // Most rows of a picture that changed a little are the same: the
    // library's compare goes through them many words at a time.
    if (std::memcmp(a, b, static_cast<size_t>(w) * 4) == 0) return false;
    int l = 0;
    while (l < w && a[l] == b[l]) ++l;
    if (l == w) return false;
    int r = w - 1;
    while (r > l && a[r] == b[r]) --r;
    *left = l;
    *right = r;
    return true;
}
}  // namespace

WebRect webChangedRect(const Frame* a, const Frame* b, int firstRow, int rowCount) {
    WebRect out{0, 0, 0, 0};
    int top = -1, bottom = -1, left = a->width, right = -1;
    const int last = std::min(a->height, firstRow + rowCount);
    for (int y = std::max(0, firstRow); y < last; ++y) {
        int l = 0, r = 0;
        if (!rowSpan(frameRow(a, y), frameRow(b, y), a->width, &l, &r)) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (top < 0) return out;
    return WebRect{left, top, right - left + 1, bottom - top + 1};
}

WebRect webRectUnion(WebRect a, WebRect b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const int x2 = std::max(a.x + a.w, b.x + b.w), y2 = std::max(a.y + a.h, b.y + b.h);
    return WebRect{x, y, x2 - x, y2 - y};
}
