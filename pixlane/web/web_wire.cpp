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

// The codes of one pixel that is not a repeat of the one before.
inline uint8_t* putPixel(uint8_t* out, uint32_t px, uint32_t prev, uint32_t* table) {
    const int slot = slotOf(px);
    if (table[slot] == px) {
        *out++ = static_cast<uint8_t>(kOpIndex | slot);
        return out;
    }
    table[slot] = px;
    const int dr = static_cast<int8_t>(((px >> 16) & 0xFF) - ((prev >> 16) & 0xFF));
    const int dg = static_cast<int8_t>(((px >> 8) & 0xFF) - ((prev >> 8) & 0xFF));
    const int db = static_cast<int8_t>((px & 0xFF) - (prev & 0xFF));
    if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
        *out++ = static_cast<uint8_t>(kOpDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2));
        return out;
    }
    const int drg = dr - dg, dbg = db - dg;
    if (dg >= -32 && dg <= 31 && drg >= -8 && drg <= 7 && dbg >= -8 && dbg <= 7) {
        *out++ = static_cast<uint8_t>(kOpLuma | (dg + 32));
        *out++ = static_cast<uint8_t>((drg + 8) << 4 | (dbg + 8));
        return out;
    }
    out[0] = kOpRgb;
    out[1] = static_cast<uint8_t>(px >> 16);
    out[2] = static_cast<uint8_t>(px >> 8);
    out[3] = static_cast<uint8_t>(px);
    return out + 4;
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
    return kWebPictureHeaderBytes + static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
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
    int run = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* row = frameRow(frame, y) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const uint32_t px = row[x] & 0xFFFFFFu;
            if (px == prev) {
                if (++run == kRunMax) {
                    *p++ = static_cast<uint8_t>(kOpRun | (run - 1));
                    run = 0;
                }
                continue;
            }
            if (run > 0) {
                *p++ = static_cast<uint8_t>(kOpRun | (run - 1));
                run = 0;
            }
            p = putPixel(p, px, prev, table);
            prev = px;
        }
    }
    if (run > 0) *p++ = static_cast<uint8_t>(kOpRun | (run - 1));
    return static_cast<size_t>(p - out);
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
