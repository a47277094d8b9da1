// A frame over pixels the caller owns, for tests and benchmarks that hand a
// bare Frame to code drawing into it.
#pragma once

#include <cstdint>
#include <vector>

#include "pixlane/pixlane.h"

/** Sizes `pixels` for `width` x `height` ARGB pixels (all 0) and returns a
 *  frame over them, rows exactly four bytes a pixel apart. */
inline Frame frameOver(std::vector<uint32_t>* pixels, int width, int height) {
    pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    Frame frame{};
    frame.width = width;
    frame.height = height;
    frame.pitch = width * 4;
    frame.pixels = reinterpret_cast<uint8_t*>(pixels->data());
    frame.bufferLength = pixels->size() * 4;
    return frame;
}
