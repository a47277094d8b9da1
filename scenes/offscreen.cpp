#include "scenes/offscreen.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"
#include "scenes/offscreen_internal.h"

namespace {
constexpr int kStarted = 2;
constexpr long kRendererThreads = 4;
constexpr const char* kRendererThreadsText = "4";

// The one renderer of the process (the main thread's).
struct Offscreen {
    int32_t flags;
    int32_t state;                    // kStarted while started, 0 after offscreenStop
    const OffscreenBackend* backend;  // the one whose context is current, or null
    bool windowShown;
    uint8_t* readBuffer;
    size_t readBufferSize;
    bool toldNoContext;
    uint32_t contextId;  // counts the contexts made
    LateCopies late;     // the read-back a turn late, where the context allows it
    bool collecting;     // offscreenCollect was called since the last present
    bool collected;      // and read a picture
};
Offscreen gRenderer;

// Whether the frame's pictures go through the late read-back.
bool lateFits(const Frame* frame) {
    return gRenderer.state == kStarted && gRenderer.late.ready && frame != nullptr &&
           frame->pixels != nullptr && gRenderer.late.width == frame->width &&
           gRenderer.late.height == frame->height;
}

// Reads from the picture just drawn: while the late copies run it is theirs
// (already bound for reading), else the backend's.
void selectDrawnPicture() {
    if (!gRenderer.late.ready) gRenderer.backend->selectReadBuffer();
}

const OffscreenBackend* const kBackends[] = {&kOffscreenGlfw, &kOffscreenEgl};

const OffscreenBackend* createContext(int width, int height) {
    for (const OffscreenBackend* backend : kBackends) {
        if (backend->create(width, height)) return backend;
    }
    if (!gRenderer.toldNoContext) {
        std::fprintf(stderr,
                     "scenes: no OpenGL context (no X display and no EGL device); "
                     "the 3D pages stay empty\n");
        gRenderer.toldNoContext = true;
    }
    return nullptr;
}
}  // namespace

size_t offscreenReadBufferSize(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    return row * static_cast<size_t>(height);
}

void offscreenCopyConverted(const uint8_t* rgb, int width, int height, Frame* frame) {
    if (rgb == nullptr || frame == nullptr || frame->pixels == nullptr) return;
    const size_t row = offscreenReadBufferSize(width, 1);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rgb + row * static_cast<size_t>(y);
        uint32_t* out = reinterpret_cast<uint32_t*>(frame->pixels) +
                        static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
}

namespace {
// A pixel read as the bytes R, G, B, A, as the frame wants it: blue in the
// low byte, opaque.
inline uint32_t argbOf(uint32_t rgba) {
    return 0xFF000000u | (rgba & 0x0000FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
}

#if defined(__SSE2__)
// argbOf on four pixels.
inline __m128i argbFour(__m128i v) {
    const __m128i greens = _mm_set1_epi32(0x0000FF00), others = _mm_set1_epi32(0x00FF00FF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Red and blue trade places: the two halves of every pixel swap.
    __m128i redBlue = _mm_and_si128(v, others);
    redBlue = _mm_shufflehi_epi16(_mm_shufflelo_epi16(redBlue, 0xB1), 0xB1);
    return _mm_or_si128(_mm_or_si128(redBlue, _mm_and_si128(v, greens)), opaque);
}
#endif

// argbOf on a row, four pixels at a time where the processor can.
void argbRow(uint32_t* row, size_t count) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(at, argbFour(_mm_loadu_si128(at)));
    }
#endif
    for (; x < count; ++x) row[x] = argbOf(row[x]);
}

// argbOf on two rows, each written in the other's place: one pass over both.
void argbSwapRows(uint32_t* a, uint32_t* b, size_t count) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(a + x);
        __m128i* bt = reinterpret_cast<__m128i*>(b + x);
        const __m128i va = _mm_loadu_si128(at), vb = _mm_loadu_si128(bt);
        _mm_storeu_si128(at, argbFour(vb));
        _mm_storeu_si128(bt, argbFour(va));
    }
#endif
    for (; x < count; ++x) {
        const uint32_t t = a[x];
        a[x] = argbOf(b[x]);
        b[x] = argbOf(t);
    }
}
}  // namespace

void offscreenFinishRgba(Frame* frame, bool upright) {
    if (frame == nullptr || frame->pixels == nullptr) return;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(frame->pixels);
    const size_t width = static_cast<size_t>(frame->width);
    if (!upright) {
        argbRow(pixels, width * static_cast<size_t>(frame->height));
        return;
    }
    for (int top = 0, bottom = frame->height - 1; top <= bottom; ++top, --bottom) {
        uint32_t* a = pixels + static_cast<size_t>(top) * width;
        uint32_t* b = pixels + static_cast<size_t>(bottom) * width;
        if (a != b)
            argbSwapRows(a, b, width);
        else
            argbRow(a, width);
    }
}

bool offscreenCollect(Frame* frame, int32_t flags) {
    if (!lateFits(frame)) return false;
    gRenderer.collecting = true;
    if (!lateCollect(&gRenderer.late, frame->pixels)) return false;
    offscreenFinishRgba(frame, (flags & kOffscreenDirect) == 0);
    gRenderer.collected = true;
    return true;
}

bool offscreenReadDepth(int x, int y, int width, int height, uint16_t* out) {
    if (!offscreenHasContext() || out == nullptr || width <= 0 || height <= 0) return false;
    if (gRenderer.late.ready) {
        lateReadDepth(&gRenderer.late, x, y, width, height, out);
        return true;
    }
    // Without the late read-back the picture read last is the window's, and
    // nothing has been drawn since.
    readDepthRectangle(x, y, width, height, out);
    return true;
}

void readDepthRectangle(int x, int y, int width, int height, uint16_t* out) {
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glReadPixels(x, y, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void offscreenChooseRendererThreads() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores > kRendererThreads) setenv("LP_NUM_THREADS", kRendererThreadsText, 0);
}

int offscreenStart(Frame* frame, int32_t flags) {
    if (gRenderer.state == kStarted) offscreenStop();
    gRenderer.flags = flags;
    gRenderer.windowShown = false;
    const int width = frame != nullptr ? frame->width : 0;
    const int height = frame != nullptr ? frame->height : 0;
    if ((flags & kOffscreenCreateContext) != 0 && width > 0 && height > 0)
        gRenderer.backend = createContext(width, height);
    if (gRenderer.backend != nullptr) {
        ++gRenderer.contextId;
        lateStart(&gRenderer.late, gRenderer.backend, width, height);
    }
    gRenderer.state = kStarted;
    gRenderer.readBufferSize = offscreenReadBufferSize(width, height);
    gRenderer.readBuffer = gRenderer.readBufferSize > 0
                               ? static_cast<uint8_t*>(std::malloc(gRenderer.readBufferSize))
                               : nullptr;
    return gRenderer.readBuffer != nullptr ? 1 : 0;
}

int offscreenPresent(Frame* frame, int32_t flags) {
    if (gRenderer.state != kStarted) return 0;
    if (gRenderer.backend != nullptr && frame != nullptr && frame->pixels != nullptr) {
        const int width = frame->width;
        const int height = frame->height;
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (lateFits(frame)) {
            // Read now only when the turn collected no earlier picture.
            if (lateHandOver(&gRenderer.late, frame->pixels, gRenderer.collecting,
                             gRenderer.collected))
                offscreenFinishRgba(frame, (flags & kOffscreenDirect) == 0);
            gRenderer.collecting = gRenderer.collected = false;
        } else if ((flags & kOffscreenDirect) != 0) {
            // Frame rows are exactly four bytes a pixel apart, so OpenGL can
            // write them in place; it hands the bottom row over first.
            selectDrawnPicture();
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, frame->pixels);
        } else if (gRenderer.readBuffer != nullptr &&
                   offscreenReadBufferSize(width, height) <= gRenderer.readBufferSize) {
            selectDrawnPicture();
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, gRenderer.readBuffer);
            offscreenCopyConverted(gRenderer.readBuffer, width, height, frame);
        }
    }
    if ((flags & kOffscreenCreateContext) != 0 && gRenderer.backend != nullptr) {
        const bool show = (flags & kOffscreenShowWindow) != 0 && !gRenderer.windowShown;
        if (show) gRenderer.windowShown = true;
        if (gRenderer.windowShown) lateShow(&gRenderer.late);
        if ((flags & kOffscreenPumpMessages) != 0 || show || gRenderer.windowShown)
            gRenderer.backend->pump(show, gRenderer.windowShown);
    }
    return 1;
}

void offscreenStop() {
    if (gRenderer.state != kStarted) return;
    gRenderer.state = 0;
    lateStop(&gRenderer.late);
    gRenderer.collecting = gRenderer.collected = false;
    if (gRenderer.backend != nullptr) gRenderer.backend->destroy();
    gRenderer.backend = nullptr;
    gRenderer.windowShown = false;
    std::free(gRenderer.readBuffer);
    gRenderer.readBuffer = nullptr;
    gRenderer.readBufferSize = 0;
    // The renderer's threads and buffers are gone; their memory goes back.
    platMemoryTrim();
}

bool offscreenHasContext() {
    return gRenderer.state == kStarted && gRenderer.backend != nullptr;
}

uint32_t offscreenContextId() {
    return offscreenHasContext() ? gRenderer.contextId : 0;
}

const char* offscreenBackendName() {
    return offscreenHasContext() ? gRenderer.backend->name : nullptr;
}
