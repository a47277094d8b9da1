#include "ui/area_cache.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The kept pixels lie row by row, each row of the input followed by the same
// row of the result, so a replay reads the cache as one stream.
struct AreaCache {
    AreaRect area{0, 0, 0, 0};  // clipped to the frame the pixels came from
    int frameW = 0, frameH = 0;
    AreaKey key{};
    bool before = false;  // the input rows hold the area as it was before the step
    bool after = false;   // the result rows hold it as the step left it
    uint32_t* rows = nullptr;
    size_t capacity = 0;  // pixels in `rows`
};

namespace {

bool clip(const Frame* frame, AreaRect* r) {
    if (frame == nullptr || frame->pixels == nullptr) return false;
    int x0 = r->x < 0 ? 0 : r->x;
    int y0 = r->y < 0 ? 0 : r->y;
    int x1 = r->x + r->w > frame->width ? frame->width : r->x + r->w;
    int y1 = r->y + r->h > frame->height ? frame->height : r->y + r->h;
    if (x1 <= x0 || y1 <= y0) return false;
    *r = AreaRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

const uint32_t* areaRow(const Frame* frame, const AreaRect& r, int row) {
    return frameRow(frame, r.y + row) + r.x;
}
uint32_t* areaRow(Frame* frame, const AreaRect& r, int row) {
    return frameRow(frame, r.y + row) + r.x;
}

uint32_t* inputRow(AreaCache* cache, int row) {
    return cache->rows + static_cast<size_t>(row) * 2 * cache->area.w;
}
uint32_t* resultRow(AreaCache* cache, int row) {
    return inputRow(cache, row) + cache->area.w;
}

// Replaces the n pixels at `at` with `result` when they equal `input`;
// false (and `at` untouched) when they do not. Control rows are a few
// hundred bytes, where one pass of wide compares beats memcmp + memcpy.
bool replayRowPortable(uint32_t* at, const uint32_t* input, const uint32_t* result, int n) {
    const size_t bytes = static_cast<size_t>(n) * 4;
    if (memcmp(at, input, bytes) != 0) return false;
    memcpy(at, result, bytes);
    return true;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool replayRowAvx2(uint32_t* at, const uint32_t* input,
                                                   const uint32_t* result, int n) {
    __m256i diff = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + i));
        diff = _mm256_or_si256(diff, _mm256_xor_si256(a, b));
    }
    uint32_t tail = 0;
    for (int k = i; k < n; ++k) tail |= at[k] ^ input[k];
    if (!_mm256_testz_si256(diff, diff) || tail != 0) return false;
    for (i = 0; i + 8 <= n; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(result + i)));
    }
    for (; i < n; ++i) at[i] = result[i];
    return true;
}
#endif

bool replayRow(uint32_t* at, const uint32_t* input, const uint32_t* result, int n) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return replayRowAvx2(at, input, result, n);
#endif
    return replayRowPortable(at, input, result, n);
}

}  // namespace

AreaCache* areaCacheNew() {
    return new (std::nothrow) AreaCache;
}

void areaCacheFree(AreaCache* cache) {
    if (cache == nullptr) return;
    free(cache->rows);
    delete cache;
}

void areaCacheClear(AreaCache* cache) {
    if (cache == nullptr) return;
    cache->before = false;
    cache->after = false;
}

bool areaCacheReplay(AreaCache* cache, Frame* frame, AreaRect area, const AreaKey& key) {
    if (cache == nullptr || !cache->after || !clip(frame, &area)) return false;
    const AreaRect& kept = cache->area;
    if (kept.x != area.x || kept.y != area.y || kept.w != area.w || kept.h != area.h ||
        cache->frameW != frame->width || cache->frameH != frame->height ||
        memcmp(&cache->key, &key, sizeof key) != 0)
        return false;
    // Row by row: a row that matches is replaced at once, while it is still
    // in the cache; on the first row that differs the replaced rows get their
    // old pixels back (they equalled the kept input) and the step is redone.
    const size_t bytes = static_cast<size_t>(area.w) * 4;
    for (int row = 0; row < area.h; ++row) {
        if (!replayRow(areaRow(frame, area, row), inputRow(cache, row), resultRow(cache, row),
                       area.w)) {
            for (int back = 0; back < row; ++back)
                memcpy(areaRow(frame, area, back), inputRow(cache, back), bytes);
            return false;
        }
    }
    return true;
}

void areaCacheKeepBefore(AreaCache* cache, const Frame* frame, AreaRect area, const AreaKey& key) {
    if (cache == nullptr) return;
    cache->before = false;
    cache->after = false;
    if (!clip(frame, &area)) return;
    const size_t pixels = static_cast<size_t>(area.w) * area.h * 2;
    if (pixels > cache->capacity) {
        free(cache->rows);
        cache->rows = static_cast<uint32_t*>(malloc(pixels * 4));
        cache->capacity = cache->rows != nullptr ? pixels : 0;
        if (cache->rows == nullptr) return;
    }
    cache->area = area;
    cache->frameW = frame->width;
    cache->frameH = frame->height;
    cache->key = key;
    const size_t bytes = static_cast<size_t>(area.w) * 4;
    for (int row = 0; row < area.h; ++row)
        memcpy(inputRow(cache, row), areaRow(frame, area, row), bytes);
    cache->before = true;
}

void areaCacheKeepAfter(AreaCache* cache, const Frame* frame) {
    if (cache == nullptr || !cache->before || frame == nullptr || cache->frameW != frame->width ||
        cache->frameH != frame->height)
        return;
    const size_t bytes = static_cast<size_t>(cache->area.w) * 4;
    for (int row = 0; row < cache->area.h; ++row)
        memcpy(resultRow(cache, row), areaRow(frame, cache->area, row), bytes);
    cache->after = true;
}
