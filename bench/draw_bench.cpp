// The drawing primitives on 320 x 240 frames, side by side with pixman (the
// same operation) or memcpy. Each "/ours" case also reports the minimum time
// per call of ours and of the peer, measured back to back in the same run,
// and their ratio (ours / peer; below 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#ifdef QUORBEL_HAVE_PIXMAN
#include <pixman.h>
#endif

#include "pixlane/pixlane.h"
#include "ui/draw.h"

namespace {

// The least time of one call over many short batches: the figure the goals
// are stated in.
double minNsPerCall(const std::function<void()>& call) {
    using Clock = std::chrono::steady_clock;
    // Twenty calls share one pair of clock readings, so the cost of reading the clock hardly shows
    // in a short call: a batch of 2000 ns counts as 100 ns per call.
    const int batch = 20;
    // Larger than any real time, so the first round always replaces it.
    double best = 1e30;
    // The minimum of 200 rounds drops those that an interrupt or another process made longer,
    // which an average would keep.
    for (int round = 0; round < 200; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) call();
        const auto t1 = Clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
    }
    return best;
}

// Runs after the benchmark's own loop, so these extra calls do not enter the time the framework
// reports. An empty peer leaves ours_min_ns as the only counter; with 50 ns for ours and 100 ns
// for the peer the ratio is 0.5.
void reportAgainst(benchmark::State& state, const std::function<void()>& ours,
                   const std::function<void()>& peer) {
    const double o = minNsPerCall(ours);
    state.counters["ours_min_ns"] = o;
    if (peer) {
        const double p = minNsPerCall(peer);
        state.counters["peer_min_ns"] = p;
        state.counters["ratio"] = o / p;
    }
}

// The test pictures: a round icon with a soft rim, artwork, a full frame.
struct Pictures {
    // Members are initialised in the order they are declared, so lib must stay above the frames
    // that are made with it.
    PixLib* lib = lOpen("", "");
    Frame* frame = lNewFrame(lib, 320, 240, kPixFormatArgb);
    Frame* copy = lNewFrame(lib, 320, 240, kPixFormatArgb);
    Frame* icon = lNewFrame(lib, 48, 48, kPixFormatArgb);
    Frame* art = lNewFrame(lib, 248, 219, kPixFormatArgb);
    Pictures() {
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Red runs from 0 at the left edge to 255 at x = 319, green is the row number, and
                // blue is constant. At x = 160 red is 160 * 255 / 319 = 127.
                frameRow(frame, y)[x] =
                    0xFF000000u | uint32_t(x * 255 / 319) << 16 | uint32_t(y) << 8 | 0x40;
            }
        }
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                const double d = std::hypot(x - 23.5, y - 23.5);
                // The middle of 48 pixels is 23.5. Alpha is full up to a distance of 22, zero from
                // 23 on, and falls in between: a distance of 22.5 gives 0.5 * 255, cut to 127.
                const uint32_t a = uint32_t(std::clamp(23.0 - d, 0.0, 1.0) * 255);
                frameRow(icon, y)[x] = a << 24 | 0x3C8CFFu;
            }
        }
        // Both coordinates stay below 256, so x ^ y fits in the green byte and x in the blue one
        // without spilling into the next channel.
        for (int y = 0; y < 219; ++y) {
            for (int x = 0; x < 248; ++x)
                frameRow(art, y)[x] = 0xFF000000u | uint32_t(x ^ y) << 8 | uint32_t(x);
        }
    }
    ~Pictures() {
        // The frames go before the library they were made with.
        lDeleteFrame(frame);
        lDeleteFrame(copy);
        lDeleteFrame(icon);
        lDeleteFrame(art);
        lClose(lib);
    }
};

#ifdef QUORBEL_HAVE_PIXMAN
// Wraps the frame's own pixels without copying them, so the frame must outlive the image. Dropping
// the image with pixman_image_unref leaves the pixels alone.
pixman_image_t* pixmanOf(Frame* f) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, f->width, f->height,
                                    reinterpret_cast<uint32_t*>(f->pixels), f->pitch);
}

// A bilinear scaled copy of the whole source into (0, 0, dw x dh).
struct PixmanScale {
    pixman_image_t* src;
    pixman_image_t* dst;
    int dw, dh;
    PixmanScale(Frame* s, Frame* d, int w, int h)
        : src(pixmanOf(s)), dst(pixmanOf(d)), dw(w), dh(h) {
        pixman_transform_t t;
        // Pixman's transform leads from destination to source, so the factor is source size over
        // destination size: artwork 248 wide drawn 75 wide gives about 3.31.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(s->width) / w),
                                    pixman_double_to_fixed(double(s->height) / h));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    ~PixmanScale() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    void run() {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
    }
};
#endif

// --- blend of an icon ------------------------------------------------------

void blendIconOurs(benchmark::State& state) {
    Pictures p;
    // The icon is 48 pixels square; blendImage is given 47, the index of its last column and row,
    // where pixman is given 48.
    auto ours = [&] { blendImage(p.icon, p.frame, 100, 80, 47, 47); };
    for (auto _ : state) ours();
    // Stays empty in a build without pixman, and reportAgainst then gives our time alone.
    std::function<void()> peer;
#ifdef QUORBEL_HAVE_PIXMAN
    pixman_image_t* s = pixmanOf(p.icon);
    pixman_image_t* d = pixmanOf(p.frame);
    // The lambda holds s and d by reference, so they may be released only after reportAgainst has
    // returned.
    peer = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 100, 80, 48, 48);
    };
#endif
    reportAgainst(state, ours, peer);
#ifdef QUORBEL_HAVE_PIXMAN
    pixman_image_unref(s);
    pixman_image_unref(d);
#endif
}

#ifdef QUORBEL_HAVE_PIXMAN
void blendIconPixman(benchmark::State& state) {
    Pictures p;
    pixman_image_t* s = pixmanOf(p.icon);
    pixman_image_t* d = pixmanOf(p.frame);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 100, 80, 48, 48);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
#endif

// --- bilinear scaling ------------------------------------------------------

void scaleOurs(benchmark::State& state, bool art, int dw, int dh) {
    Pictures p;
    Frame* src = art ? p.art : p.frame;
    Frame* dst = p.copy;
    // The source is given by its first and last pixel, hence the - 1, while the destination is
    // given by its size.
    auto ours = [&] { scaleArea(src, dst, 0, 0, src->width - 1, src->height - 1, 0, 0, dw, dh); };
    for (auto _ : state) ours();
    std::function<void()> peer;
#ifdef QUORBEL_HAVE_PIXMAN
    // Declared after p, so it is destroyed first and its images are gone before the frames they
    // point into.
    PixmanScale px(src, dst, dw, dh);
    peer = [&] { px.run(); };
#endif
    reportAgainst(state, ours, peer);
}

#ifdef QUORBEL_HAVE_PIXMAN
void scalePixman(benchmark::State& state, bool art, int dw, int dh) {
    Pictures p;
    PixmanScale px(art ? p.art : p.frame, p.copy, dw, dh);
    for (auto _ : state) px.run();
}
#endif

// --- whole-frame copy ------------------------------------------------------

void copyFrameOurs(benchmark::State& state) {
    Pictures p;
    auto ours = [&] { copyFrame(p.frame, p.copy, 0, 0); };
    for (auto _ : state) {
        ours();
        // Makes the compiler treat memory as read, so that it cannot drop copies whose result
        // nobody looks at.
        benchmark::ClobberMemory();
    }
    // Both frames have the same size and format, so the source's bufferLength fits the destination
    // too.
    reportAgainst(state, ours,
                  [&] { memcpy(p.copy->pixels, p.frame->pixels, p.frame->bufferLength); });
}

void copyFrameMemcpy(benchmark::State& state) {
    Pictures p;
    for (auto _ : state) {
        memcpy(p.copy->pixels, p.frame->pixels, p.frame->bufferLength);
        benchmark::ClobberMemory();
    }
}

// --- the rest, ours only ---------------------------------------------------

void perPixel(benchmark::State& state, const std::function<void()>& ours, double pixels) {
    // The caller gives the area one call works over. For a whole frame that is 320 * 240 = 76800
    // pixels, so a call of 768000 ns comes to 10 ns per pixel.
    for (auto _ : state) ours();
    const double ns = minNsPerCall(ours);
    state.counters["ours_min_ns"] = ns;
    state.counters["ns_per_pixel"] = ns / pixels;
}

void stackBlurOurs(benchmark::State& state) {
    Pictures p;
    // The frame is not refilled between calls, so each call starts from what the one before left
    // in it.
    perPixel(
        state, [&] { stackBlur(p.frame, 8); }, 320.0 * 240.0);
}

void smearOurs(benchmark::State& state) {
    Pictures p;
    perPixel(
        state, [&] { smearFrame(p.frame, 2); }, 320.0 * 240.0);
}

void dropShadowOurs(benchmark::State& state) {
    Pictures p;
    auto ours = [&] { drawDropShadow(p.icon, p.frame, 100, 80, 0xFF000000u, 6, 3, 4); };
    for (auto _ : state) ours();
    // A null peer becomes an empty std::function, so no ratio is reported.
    reportAgainst(state, ours, nullptr);
}

void textLineOurs(benchmark::State& state) {
    Pictures p;
    const char* line = "12: Artist Name - A Song Title (Live) 4:";  // 40 characters
    lSetForegroundColour(p.lib, 0xFFFFFFFFu);
    lPrintf(p.frame, 4, 100, kPixFontList, 0, "%s", line);  // fills the glyph cache
    // The text goes through the format string on each call, so formatting is part of the measured
    // time.
    auto ours = [&] { lPrintf(p.frame, 4, 100, kPixFontList, 0, "%s", line); };
    for (auto _ : state) ours();
    reportAgainst(state, ours, nullptr);
}

// The initialiser runs before main and registers the cases; the value itself carries nothing.
// Arguments after the function are passed on to it, which lets one function serve both the artwork
// and the frame case.
const int kRegistered = [] {
    benchmark::RegisterBenchmark("BM_BlendIcon48/ours", blendIconOurs);
#ifdef QUORBEL_HAVE_PIXMAN
    benchmark::RegisterBenchmark("BM_BlendIcon48/pixman", blendIconPixman);
#endif
    benchmark::RegisterBenchmark("BM_ScaleBilinearArt/ours", scaleOurs, true, 75, 66);
#ifdef QUORBEL_HAVE_PIXMAN
    benchmark::RegisterBenchmark("BM_ScaleBilinearArt/pixman", scalePixman, true, 75, 66);
#endif
    benchmark::RegisterBenchmark("BM_ScaleBilinearFrame/ours", scaleOurs, false, 320, 180);
#ifdef QUORBEL_HAVE_PIXMAN
    benchmark::RegisterBenchmark("BM_ScaleBilinearFrame/pixman", scalePixman, false, 320, 180);
#endif
    benchmark::RegisterBenchmark("BM_CopyFrame/ours", copyFrameOurs);
    benchmark::RegisterBenchmark("BM_CopyFrame/memcpy", copyFrameMemcpy);
    benchmark::RegisterBenchmark("BM_StackBlurFrame/ours", stackBlurOurs);
    benchmark::RegisterBenchmark("BM_SmearFrame/ours", smearOurs);
    benchmark::RegisterBenchmark("BM_DropShadowIcon48/ours", dropShadowOurs);
    benchmark::RegisterBenchmark("BM_TextLine40/ours", textLineOurs);
    return 0;
}();

}  // namespace

// --- a clock hand turned ---------------------------------------------------

namespace {

// A 24 x 184 hand as skins draw them: a soft-edged bar from the tip to a hub
// just below the middle, the rest clear.
void rotateHandOurs(benchmark::State& state) {
    Pictures p;
    Frame* hand = lNewFrame(p.lib, 24, 184, kPixFormatArgb);
    for (int y = 0; y < 184; ++y) {
        for (int x = 0; x < 24; ++x) {
            // The bar covers columns 9 to 14: x = 9 gives 3.5 - 2.5 = 1, x = 8 gives 0. It ends
            // above row 100, where the hub has its centre.
            const double bar = y < 100 ? 3.5 - std::fabs(x - 11.5) : 0.0;
            // The hub is solid up to a distance of 8 and clear from 9 on; at row 100, x = 3 lies
            // 8.5 away and gets half cover.
            const double hub = 9.0 - std::hypot(x - 11.5, y - 100.0);
            const double cover = std::clamp(std::max(bar, hub), 0.0, 1.0);
            frameRow(hand, y)[x] = uint32_t(cover * 255) << 24 | 0xE0E8F0u;
        }
    }
    // The position is (320 - 24) / 2 = 148 and (240 - 184) / 2 = 28, which centres the hand's box
    // on the frame. The cost is spread over the hand's own 4416 pixels.
    perPixel(
        state, [&] { lRotate(hand, p.frame, 148, 28, 37.0); }, 24.0 * 184.0);
    // The hand is not part of Pictures, so it is deleted here, before p closes the library.
    lDeleteFrame(hand);
}
BENCHMARK(rotateHandOurs)->Name("BM_RotateHand/ours")->Unit(benchmark::kMicrosecond);

}  // namespace
