// The decoder's 720 x 576 picture (I420, BT.601, limited range) area-averaged
// to the 320 x 240 video frame as 32-bit words: ours beside libswscale doing
// the same conversion with its area scaler.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "media/video_convert.h"

#if defined(QUORBEL_HAVE_SWSCALE)
extern "C" {
#include <libswscale/swscale.h>
}
#endif

namespace {

// Each output pixel covers 720 / 320 = 2.25 source columns by 576 / 240 = 2.4 rows, so box edges
// fall inside source pixels.
constexpr int kSourceW = 720, kSourceH = 576, W = 320, H = 240;

// The picture holds bare pointers into the three vectors, so it is valid only while this object
// lives, and a copy's picture would still point at the original's planes.
struct SourcePicture {
    std::vector<uint8_t> y, u, v;
    PlanarPicture picture{};

    // Each chroma plane is 360 x 288, a quarter of the luma; v can take its size from u because
    // members are initialised in declaration order.
    SourcePicture() : y(kSourceW * kSourceH), u(kSourceW * kSourceH / 4), v(u.size()) {
        // Luma stays within limited range, 16 to 235: column 100 of row 10 gives 16 + 730 % 220 =
        // 86.
        for (int r = 0; r < kSourceH; ++r)
            for (int c = 0; c < kSourceW; ++c)
                y[r * kSourceW + c] = uint8_t(16 + (c * 7 + r * 3) % 220);
        // Chroma spans 16 to 240; the different steps, 13 and 29, keep the two planes from being
        // equal.
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = uint8_t(16 + (i * 13) % 225);
            v[i] = uint8_t(16 + (i * 29) % 225);
        }
        picture.planes[0] = y.data();
        picture.planes[1] = u.data();
        picture.planes[2] = v.data();
        picture.pitches[0] = kSourceW;
        picture.pitches[1] = picture.pitches[2] = kSourceW / 2;
        picture.width = kSourceW;
        picture.height = kSourceH;
        picture.layout = kVideoLayoutI420;
        picture.matrix = kVideoMatrixBt601;
    }
};

void BM_VideoConvert_ours(benchmark::State& bench) {
    SourcePicture source;
    Frame* frame = lNewFrame(nullptr, W, H, kPixFormatVideo);
    VideoScaler* scaler = videoScalerNew();
    // The scaler and frame are made before the loop, so their setup is not timed.
    for (auto _ : bench) {
        videoConvert(scaler, &source.picture, frame);
        benchmark::DoNotOptimize(frame->pixels);
        // Makes the compiler treat the pixels as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    videoScalerFree(scaler);
    lDeleteFrame(frame);
}
BENCHMARK(BM_VideoConvert_ours)->Name("BM_VideoConvert/ours");

#if defined(QUORBEL_HAVE_SWSCALE)
void BM_VideoConvert_swscale(benchmark::State& bench) {
    SourcePicture source;
    Frame* frame = lNewFrame(nullptr, W, H, kPixFormatVideo);
    SwsContext* sws = sws_getContext(kSourceW, kSourceH, AV_PIX_FMT_YUV420P, W, H, AV_PIX_FMT_BGRA,
                                     SWS_AREA, nullptr, nullptr, nullptr);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // Source range 0 is limited and destination range 1 is full; brightness 0 with contrast and
    // saturation of 1 << 16, which is 1.0 in 16.16 fixed point, leaves the colours unadjusted.
    sws_setColorspaceDetails(sws, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    const uint8_t* const planes[3] = {source.y.data(), source.u.data(), source.v.data()};
    const int pitches[3] = {kSourceW, kSourceW / 2, kSourceW / 2};
    uint8_t* const out[1] = {frame->pixels};
    const int outPitch[1] = {frame->pitch};
    for (auto _ : bench) {
        // The whole picture goes in as one slice, from row 0 for 576 rows, so each iteration
        // yields a complete frame.
        sws_scale(sws, planes, pitches, 0, kSourceH, out, outPitch);
        benchmark::DoNotOptimize(frame->pixels);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
    lDeleteFrame(frame);
}
BENCHMARK(BM_VideoConvert_swscale)->Name("BM_VideoConvert/swscale");
#endif

}  // namespace
