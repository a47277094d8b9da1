// The scenes' random numbers: a small linear congruential generator giving
// 0..32767 like the C library's rand, but with its state in the caller's
// hands, so that a fixed seed repeats a scene exactly (tests, benchmarks).
#pragma once

#include <cstdint>

constexpr int kSceneRandMax = 32767;

inline int sceneRand(uint32_t* seed) {
    *seed = *seed * 214013u + 2531011u;
    return static_cast<int>((*seed >> 16) & 0x7fffu);
}
