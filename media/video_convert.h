// The decoder's planar picture (4:2:0, three planes or luma plus interleaved
// chroma) scaled to the video frame by area averaging and turned into 32-bit
// RGB words in one pass: every target pixel is the mean of the source area
// it covers (luma over its own box, chroma over the same box in the chroma
// plane), so the 2-3x reductions a panel needs do not alias, then BT.601 or
// BT.709 colour, limited or full range.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

enum VideoLayout : int32_t {
    kVideoLayoutNone = 0,  // no planar picture: libvlc writes 32-bit words itself
    kVideoLayoutI420 = 1,  // planes Y, U, V; chroma half wide and half high
    kVideoLayoutNv12 = 2,  // planes Y and interleaved U, V pairs
};

enum VideoMatrix : int32_t {
    kVideoMatrixBt601 = 0,
    kVideoMatrixBt709 = 1,
};

/** A planar picture as the decoder wrote it. Chroma planes are
 *  (width + 1) / 2 samples wide (NV12: pairs) and (height + 1) / 2 high. */
struct PlanarPicture {
    const uint8_t* planes[3];
    int32_t pitches[3];
    int32_t width, height;
    VideoLayout layout;
    VideoMatrix matrix;
    bool fullRange;  // 0..255 levels (J420) instead of 16..235 / 16..240
};

/** The matrix a stream without a colour description is taken to use:
 *  BT.709 for high-definition sizes, BT.601 below. */
VideoMatrix videoMatrixForSize(int width, int height);

struct VideoScaler;
/** Tap tables and row scratch for one source and target size; they are
 *  rebuilt when either changes. Owned by the caller; nullptr without memory. */
VideoScaler* videoScalerNew();
void videoScalerFree(VideoScaler* scaler);

/** Scales and converts `src` onto the whole of `dst` (32-bit words
 *  0xFFRRGGBB, libvlc's "RV32" with an opaque pad byte). Returns false, with
 *  `dst` untouched, for a picture without planes, a size outside 1..8192 or
 *  no memory for the tables. */
bool videoConvert(VideoScaler* scaler, const PlanarPicture* src, Frame* dst);

/** The same arithmetic without vector instructions: the tests hold the fast
 *  version to it bit for bit. */
bool videoConvertPortable(VideoScaler* scaler, const PlanarPicture* src, Frame* dst);
