// The decoder-picture converter against a model in double precision: every
// target pixel the mean of the source area it covers (chroma on a grid half
// as wide and high), then the colour matrix, rounded. The fixed-point kernel
// may differ from the model by one level per channel; the vector and plain
// versions must agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/video_convert.h"

namespace {

// Builds noisy planar pictures, converts them with the vector and the plain kernel and compares
// the results with a slow reference in doubles. makePlanes() fills the chroma in separate and in
// interleaved form, so that pictureOf() can describe the same picture in either layout without
// copying; the planes must therefore outlive the PlanarPicture. model() reads the separate planes,
// whichever layout the converter was given.
struct Planes {
    int width, height, cw, ch;
    std::vector<uint8_t> y, u, v, uv;  // uv: NV12's interleaved pairs
};

// Noise over smooth ramps, with full black and white patches so the clamps
// are reached.
Planes makePlanes(int width, int height, uint32_t seed) {
    // Chroma sizes round up, so the odd 721 x 577 picture has 361 x 289 chroma samples.
    Planes p{width, height, (width + 1) / 2, (height + 1) / 2, {}, {}, {}, {}};
    p.y.resize(size_t(width) * height);
    p.u.resize(size_t(p.cw) * p.ch);
    p.v.resize(p.u.size());
    uint32_t s = seed;
    // A fixed seed gives the same noise on every run; the top eight bits are taken because the low
    // bits of such a generator repeat quickly.
    auto next = [&] { return (s = s * 1664525u + 1013904223u) >> 24; };
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Ramp plus noise can run from -32 to 286, so both ends need the clamp below; the
            // max() keeps a picture one column wide from dividing by zero.
            int level = int((c * 255) / std::max(1, width - 1) + next() % 64) - 32;
            if (r < height / 8) level = c < width / 2 ? 0 : 255;
            p.y[size_t(r) * width + c] = uint8_t(std::clamp(level, 0, 255));
        }
    for (size_t i = 0; i < p.u.size(); ++i) {
        p.u[i] = uint8_t(next());
        // Every second V mirrors its U, which pairs a high value with a low one and can push
        // colours past the range of the channels.
        p.v[i] = uint8_t(i % 2 ? 255 - p.u[i] : next());
    }
    p.uv.resize(p.u.size() * 2);
    for (size_t i = 0; i < p.u.size(); ++i) {
        p.uv[2 * i] = p.u[i];
        p.uv[2 * i + 1] = p.v[i];
    }
    return p;
}

PlanarPicture pictureOf(const Planes& p, VideoLayout layout, VideoMatrix matrix, bool full) {
    PlanarPicture pic{};
    pic.planes[0] = p.y.data();
    pic.pitches[0] = p.width;
    if (layout == kVideoLayoutNv12) {
        // Each pair takes two bytes, hence the doubled pitch; the third plane stays null.
        pic.planes[1] = p.uv.data();
        pic.pitches[1] = 2 * p.cw;
    } else {
        pic.planes[1] = p.u.data();
        pic.planes[2] = p.v.data();
        pic.pitches[1] = pic.pitches[2] = p.cw;
    }
    pic.width = p.width;
    pic.height = p.height;
    pic.layout = layout;
    pic.matrix = matrix;
    pic.fullRange = full;
    return pic;
}

// Mean of `plane` (w x h) over [x0, x1) x [y0, y1).
double areaMean(const std::vector<uint8_t>& plane, int w, int h, double x0, double x1, double y0,
                double y1) {
    double sum = 0;
    // Each source pixel counts by the part of it that is covered. At 720 to 320 the factor is
    // 2.25, so target column 1 covers 2.25 to 4.5: column 2 weighs 0.75, column 3 weighs 1 and
    // column 4 weighs 0.5, together the 2.25 divided by at the end.
    for (int r = int(std::floor(y0)); r < std::min(h, int(std::ceil(y1))); ++r) {
        const double wy = std::min(y1, r + 1.0) - std::max(y0, double(r));
        for (int c = int(std::floor(x0)); c < std::min(w, int(std::ceil(x1))); ++c) {
            const double wx = std::min(x1, c + 1.0) - std::max(x0, double(c));
            sum += wx * wy * plane[size_t(r) * w + c];
        }
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

std::vector<uint32_t> model(const Planes& p, int dw, int dh, VideoMatrix matrix, bool full) {
    const double kr = matrix == kVideoMatrixBt709 ? 0.2126 : 0.299;
    const double kb = matrix == kVideoMatrixBt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    // Limited range is stretched to 0..255: luma 16 becomes 0 and 235 becomes 255, while chroma
    // spans 224 steps around 128. Full range passes unchanged.
    const double ys = full ? 1 : 255.0 / 219, cs = full ? 1 : 255.0 / 224, yo = full ? 0 : 16;
    const int ctw = (dw + 1) / 2, cth = (dh + 1) / 2;
    const double sx = double(p.width) / dw, sy = double(p.height) / dh;
    const double csx = double(p.cw) / ctw, csy = double(p.ch) / cth;
    std::vector<uint32_t> out(size_t(dw) * dh);
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            // The min() trims a right or bottom edge that rounding pushed past the picture, since
            // areaMean() would skip the missing pixels but still divide by the larger area.
            const double y =
                areaMean(p.y, p.width, p.height, i * sx, std::min((i + 1) * sx, double(p.width)),
                         j * sy, std::min((j + 1) * sy, double(p.height)));
            // Blocks of 2 x 2 target pixels share one chroma sample; an odd target such as 293 x
            // 201 has 147 x 101 of them.
            const int ci = i / 2, cj = j / 2;
            const double cx0 = ci * csx, cx1 = std::min((ci + 1) * csx, double(p.cw));
            const double cy0 = cj * csy, cy1 = std::min((cj + 1) * csy, double(p.ch));
            const double u = areaMean(p.u, p.cw, p.ch, cx0, cx1, cy0, cy1) - 128;
            const double v = areaMean(p.v, p.cw, p.ch, cx0, cx1, cy0, cy1) - 128;
            const double yl = ys * (y - yo);
            // Red needs only V and blue only U beside the luma; green is what remains of the luma
            // once their weighted shares are taken out, hence the division by kg.
            const double rgb[3] = {yl + cs * 2 * (1 - kr) * v,
                                   yl - cs * 2 * (kb * (1 - kb) * u + kr * (1 - kr) * v) / kg,
                                   yl + cs * 2 * (1 - kb) * u};
            uint32_t word = 0xFF000000u;
            for (int k = 0; k < 3; ++k)
                word |= uint32_t(std::clamp(std::lround(rgb[k]), 0L, 255L)) << (16 - 8 * k);
            out[size_t(j) * dw + i] = word;
        }
    return out;
}

struct Case {
    int sw, sh, dw, dh;
    VideoLayout layout;
    VideoMatrix matrix;
    bool full;
};

const Case kCases[] = {
    {720, 576, 320, 240, kVideoLayoutI420, kVideoMatrixBt601, false},  // PAL, 2.25 x 2.4
    {720, 576, 320, 240, kVideoLayoutNv12, kVideoMatrixBt601, false},
    {1920, 1080, 320, 240, kVideoLayoutI420, kVideoMatrixBt709, false},  // 6 x 4.5
    {1280, 720, 320, 240, kVideoLayoutNv12, kVideoMatrixBt709, true},
    {640, 480, 320, 240, kVideoLayoutI420, kVideoMatrixBt601, true},     // exact halves
    {721, 577, 320, 240, kVideoLayoutI420, kVideoMatrixBt601, false},    // odd sizes
    {3840, 2160, 320, 240, kVideoLayoutNv12, kVideoMatrixBt709, false},  // past the vector spans
    {160, 120, 320, 240, kVideoLayoutI420, kVideoMatrixBt601, false},    // enlarged
    {320, 240, 320, 240, kVideoLayoutI420, kVideoMatrixBt601, false},    // 1 : 1
    {720, 576, 293, 201, kVideoLayoutNv12, kVideoMatrixBt601, false},    // odd target
    {720, 576, 300, 240, kVideoLayoutI420, kVideoMatrixBt601, false},    // a 5 : 4 film in mode 0
};

TEST(VideoConvert, MatchesTheAreaModelWithinALevelAndThePlainVersionExactly) {
    // One scaler serves all sizes in turn, so anything it keeps from one case must not disturb the
    // next.
    VideoScaler* scaler = videoScalerNew();
    ASSERT_NE(scaler, nullptr);
    uint32_t seed = 7;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " layout "
                     << c.layout << " matrix " << c.matrix << " full " << c.full);
        const Planes planes = makePlanes(c.sw, c.sh, seed++);
        const PlanarPicture pic = pictureOf(planes, c.layout, c.matrix, c.full);
        Frame* fast = lNewFrame(nullptr, c.dw, c.dh, kPixFormatVideo);
        Frame* plain = lNewFrame(nullptr, c.dw, c.dh, kPixFormatVideo);
        ASSERT_TRUE(fast && plain);
        ASSERT_TRUE(videoConvert(scaler, &pic, fast));
        ASSERT_TRUE(videoConvertPortable(scaler, &pic, plain));
        const std::vector<uint32_t> want = model(planes, c.dw, c.dh, c.matrix, c.full);
        int worst = 0, mismatches = 0;
        for (int j = 0; j < c.dh; ++j)
            for (int i = 0; i < c.dw; ++i) {
                const uint32_t got = frameRow(fast, j)[i], ref = want[size_t(j) * c.dw + i];
                // Whole words are compared here, while the model is compared channel by channel.
                mismatches += got != frameRow(plain, j)[i];
                EXPECT_EQ(got >> 24, 0xFFu);
                for (int shift : {0, 8, 16})
                    worst = std::max(
                        worst, std::abs(int((got >> shift) & 0xFF) - int((ref >> shift) & 0xFF)));
            }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(mismatches, 0);
        lDeleteFrame(fast);
        lDeleteFrame(plain);
    }
    videoScalerFree(scaler);
}

TEST(VideoConvert, RefusesPicturesItCannotReadAndLeavesTheFrame) {
    const Planes planes = makePlanes(64, 48, 1);
    Frame* frame = lNewFrame(nullptr, 32, 24, kPixFormatVideo);
    ASSERT_NE(frame, nullptr);
    // Filling from row 0 across 32 * 24 pixels relies on the rows lying one after another without
    // gaps.
    std::fill_n(frameRow(frame, 0), 32 * 24, 0x12345678u);
    VideoScaler* scaler = videoScalerNew();
    // The planes are filled in as for I420, so only the layout value can be the reason to refuse.
    PlanarPicture none = pictureOf(planes, kVideoLayoutNone, kVideoMatrixBt601, false);
    PlanarPicture noPlane = pictureOf(planes, kVideoLayoutI420, kVideoMatrixBt601, false);
    noPlane.planes[2] = nullptr;
    PlanarPicture huge = pictureOf(planes, kVideoLayoutI420, kVideoMatrixBt601, false);
    huge.width = 100000;
    for (const PlanarPicture* pic : {&none, &noPlane, &huge})
        EXPECT_FALSE(videoConvert(scaler, pic, frame));
    EXPECT_FALSE(videoConvert(nullptr, &noPlane, frame));
    EXPECT_EQ(frameRow(frame, 23)[31], 0x12345678u);
    videoScalerFree(scaler);
    lDeleteFrame(frame);
}

TEST(VideoConvert, TakesBt709ForHighDefinitionSizes) {
    EXPECT_EQ(videoMatrixForSize(720, 576), kVideoMatrixBt601);
    // 1024 x 576 is wide but keeps the standard-definition matrix; 1280 x 720 already takes
    // BT.709.
    EXPECT_EQ(videoMatrixForSize(1024, 576), kVideoMatrixBt601);
    EXPECT_EQ(videoMatrixForSize(1280, 720), kVideoMatrixBt709);
    EXPECT_EQ(videoMatrixForSize(1920, 1080), kVideoMatrixBt709);
}

}  // namespace
