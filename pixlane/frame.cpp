// Frames: allocation, pixel operations and the plain copies between frames.
#include <cstdlib>
#include <cstring>
#include <new>

#include "pixlane/internal.h"

namespace {

bool frameInside(const Frame* f, int x, int y) {
    return x >= 0 && y >= 0 && x < f->width && y < f->height;
}

void setPixel32(Frame* f, int x, int y, uint32_t colour) {
    if (frameInside(f, x, y)) frameRow(f, y)[x] = colour;
}

uint32_t getPixel32(const Frame* f, int x, int y) {
    return frameInside(f, x, y) ? frameRow(f, y)[x] : 0;
}

uint8_t* pixelAddress32(Frame* f, int x, int y) {
    if (!frameInside(f, x, y)) return nullptr;
    return f->pixels + static_cast<size_t>(y) * f->pitch + static_cast<size_t>(x) * 4;
}

// Formats 6 and 7 share the 32-bit layout, so they share one table.
const FramePixelOps kOps32 = {setPixel32, getPixel32, pixelAddress32};

bool formatKnown(int format) {
    return format == kPixFormatVideo || format == kPixFormatArgb;
}

// A rectangle copy already clipped to both frames.
void copyRows(const Frame* src, Frame* dst, int dx, int dy, int sx, int sy, int w, int h) {
    const size_t bytes = static_cast<size_t>(w) * 4;
    for (int row = 0; row < h; ++row) {
        const uint32_t* from = frameRow(src, sy + row) + sx;
        uint32_t* to = frameRow(dst, dy + row) + dx;
        // memmove: src and dst may be the same frame.
        memmove(to, from, bytes);
    }
}

}  // namespace

size_t pixFrameBytes(int w, int h) {
    if (w <= 0 || h <= 0 || w > kPixMaxSide || h > kPixMaxSide) return 0;
    // 16384 * 16384 * 4 fits in size_t on every target we build for.
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

Frame* lNewFrame(PixLib* lib, int w, int h, int format) {
    const size_t bytes = pixFrameBytes(w, h);
    if (bytes == 0 || !formatKnown(format)) return nullptr;
    Frame* f = new (std::nothrow) Frame{};
    if (!f) return nullptr;
    f->pixels = static_cast<uint8_t*>(calloc(bytes, 1));
    if (!f->pixels) {
        delete f;
        return nullptr;
    }
    f->lib = lib;
    f->width = w;
    f->height = h;
    f->pitch = w * 4;
    f->bufferLength = bytes;
    f->format = static_cast<uint8_t>(format);
    f->ops = &kOps32;
    return f;
}

Frame* lCloneFrame(const Frame* src) {
    if (!src || !src->pixels) return nullptr;
    Frame* f = lNewFrame(src->lib, src->width, src->height, src->format);
    if (!f) return nullptr;
    for (int y = 0; y < src->height; ++y) {
        memcpy(frameRow(f, y), frameRow(src, y), static_cast<size_t>(src->width) * 4);
    }
    return f;
}

int lResizeFrame(Frame* frame, int w, int h, int /*flags*/) {
    if (!frame) return 0;
    const size_t bytes = pixFrameBytes(w, h);
    if (bytes == 0) return 0;
    uint8_t* pixels = static_cast<uint8_t*>(calloc(bytes, 1));
    if (!pixels) return 0;
    free(frame->pixels);
    frame->pixels = pixels;
    frame->width = w;
    frame->height = h;
    frame->pitch = w * 4;
    frame->bufferLength = bytes;
    return 1;
}

void lDeleteFrame(Frame* frame) {
    if (!frame) return;
    free(frame->pixels);
    delete frame;
}

int lDrawImage(const Frame* src, Frame* dst, int x, int y) {
    if (!src) return 0;
    return lCopyArea(src, dst, x, y, 0, 0, src->width - 1, src->height - 1);
}

int lCopyArea(const Frame* src, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2) {
    if (!src || !dst || !src->pixels || !dst->pixels) return 0;
    // An inverted rectangle is empty (a zero-width area computed as x1 + w - 1
    // must copy nothing, not two columns).
    if (x2 < x1 || y2 < y1) return 1;
    // 64-bit arithmetic: callers may pass coordinates far outside the frames.
    int64_t sx = x1, sy = y1, ex = int64_t{x2} + 1, ey = int64_t{y2} + 1;
    int64_t tx = dx, ty = dy;
    // Clip the source rectangle to the source frame, moving the target along.
    if (sx < 0) {
        tx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        ty -= sy;
        sy = 0;
    }
    if (ex > src->width) ex = src->width;
    if (ey > src->height) ey = src->height;
    // Then to the target frame, moving the source along.
    if (tx < 0) {
        sx -= tx;
        tx = 0;
    }
    if (ty < 0) {
        sy -= ty;
        ty = 0;
    }
    int64_t w = ex - sx, h = ey - sy;
    if (tx + w > dst->width) w = dst->width - tx;
    if (ty + h > dst->height) h = dst->height - ty;
    if (w <= 0 || h <= 0) return 1;
    copyRows(src, dst, static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(sx),
             static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h));
    return 1;
}
