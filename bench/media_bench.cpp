// The video picture's per-frame work: the nearest-neighbour scaler into the
// 16:9 letterbox (beside pixman doing the same), the red/blue exchange, and a
// whole turn's hand-over plus drawing in mode 1.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/app_state.h"
#include "core/pages.h"
#include "media/player_session.h"
#include "media/scale.h"
#include "media/video_sink.h"
#include "platform/platform.h"

#if defined(QUORBEL_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int W = 320, H = 240;
// Mode 1 on 320 x 240: 180 rows from row 29.
constexpr int kBoxY = 29, kBoxH = 180;

// Returns a new frame that the caller must delete, or null when none could be made.
Frame* patternFrame(int format) {
    Frame* f = lNewFrame(nullptr, W, H, format);
    if (f == nullptr) return nullptr;
    // The largest value, 319 * 811 + 239 * 3 = 259426, stays below the alpha byte. As y * 3 never
    // reaches 811, no two pixels are alike.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frameRow(f, y)[x] = 0xFF000000u | uint32_t(x * 811 + y * 3);
    return f;
}

void BM_ScaleNearestLetterbox_ours(benchmark::State& bench) {
    Frame* src = patternFrame(kPixFormatVideo);
    Frame* dst = lNewFrame(nullptr, W, H, kPixFormatArgb);
    for (auto _ : bench) {
        // The full 240 source rows go into 320 * 9 / 16 = 180 rows, which fill rows 29 to 208; the
        // rows above and below are left as they were.
        scaleNearest(src, W, H, dst, 0, kBoxY, W, kBoxH);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    lDeleteFrame(src);
    lDeleteFrame(dst);
}
BENCHMARK(BM_ScaleNearestLetterbox_ours)->Name("BM_ScaleNearestLetterbox/ours");

#if defined(QUORBEL_HAVE_PIXMAN)
void BM_ScaleNearestLetterbox_pixman(benchmark::State& bench) {
    Frame* src = patternFrame(kPixFormatVideo);
    Frame* dst = lNewFrame(nullptr, W, H, kPixFormatArgb);
    // The x8 format ignores the top byte, so pixman has no alpha to deal with on either side.
    pixman_image_t* from = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, W, H, reinterpret_cast<uint32_t*>(src->pixels), src->pitch);
    pixman_image_t* to = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, W, H, reinterpret_cast<uint32_t*>(dst->pixels), dst->pitch);
    pixman_transform_t scale;
    // The width keeps its scale of 1, and the height gets 240 / 180 = 1.33, so three destination
    // rows span four source rows.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(W) / W),
                                pixman_double_to_fixed(double(H) / kBoxH));
    pixman_image_set_transform(from, &scale);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : bench) {
        // kBoxY shifts only the destination; the source is still read from its first row.
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, kBoxY, W, kBoxH);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
    lDeleteFrame(src);
    lDeleteFrame(dst);
}
BENCHMARK(BM_ScaleNearestLetterbox_pixman)->Name("BM_ScaleNearestLetterbox/pixman");
#endif

void BM_SwapRedBlue_ours(benchmark::State& bench) {
    Frame* frame = patternFrame(kPixFormatArgb);
    for (auto _ : bench) {
        // Works on the same frame each time, so a second exchange brings the first picture back.
        swapRedBlue(frame);
        benchmark::DoNotOptimize(frame->pixels);
        benchmark::ClobberMemory();
    }
    lDeleteFrame(frame);
}
BENCHMARK(BM_SwapRedBlue_ours)->Name("BM_SwapRedBlue/ours");

// One render turn's video work: the picture hand-over under videoMutex, then
// drawVideo in mode 1 with the red/blue exchange off.
void BM_DrawVideo_ours(benchmark::State& bench) {
    AppState* state = appStateNew();
    state->player = playerSessionNew();
    playerSessionReset(state->player);
    resetHistory(state);
    state->video.decodeFrame = patternFrame(kPixFormatVideo);
    state->video.displayFrame = lNewFrame(nullptr, W, H, kPixFormatVideo);
    // These point into the two frames and own nothing, so the end of the function deletes the
    // frames alone.
    state->video.decodePixels = state->video.decodeFrame->pixels;
    state->video.displayPixels = state->video.displayFrame->pixels;
    // Taken from the display frame, and valid for the decode frame too because both have the same
    // size and format.
    state->video.bytes = static_cast<uint32_t>(state->video.displayFrame->bufferLength);
    state->video.mutex = mutexCreate();
    state->audioOnly = 0;
    state->aspectMode = 1;
    Frame* panel = lNewFrame(nullptr, W, H, kPixFormatArgb);
    for (auto _ : bench) {
        // The lock covers only the copy; drawVideo runs after it is released. No other thread is
        // started here to compete for it, so the time holds an uncontended lock.
        mutexLock(state->video.mutex);
        std::memcpy(state->video.displayPixels, state->video.decodePixels, state->video.bytes);
        mutexUnlock(state->video.mutex);
        drawVideo(state, panel);
        benchmark::DoNotOptimize(panel->pixels);
        benchmark::ClobberMemory();
    }
    lDeleteFrame(panel);
    // The mutex and frames are reached through state, so they are released before appStateFree.
    mutexFree(state->video.mutex);
    lDeleteFrame(state->video.decodeFrame);
    lDeleteFrame(state->video.displayFrame);
    playerSessionFree(state->player);
    appStateFree(state);
}
BENCHMARK(BM_DrawVideo_ours)->Name("BM_DrawVideo/ours");

}  // namespace
